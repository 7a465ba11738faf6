#pragma once
// The mark summary of a whole exam group (SummaryWindow), chosen in the
// reports' group chooser frmChonNhom; Option opens that chooser again under
// report code 100, the code its printout is drawn under. Laid out in
// frmBaocaonhom.ui.
#include "summaries/SummaryWindow.h"
#include "ui_frmBaocaonhom.h"

class frmBaocaonhom : public SummaryWindow, public Ui::frmBaocaonhom
{
    Q_OBJECT

public:
    explicit frmBaocaonhom(QWidget* parent = nullptr);

protected:
    std::optional<Choice> currentChoice() const override;
    void openChooser() override;
};
