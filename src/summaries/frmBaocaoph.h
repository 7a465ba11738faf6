#pragma once
// The mark summary of one exam room of a group (SummaryWindow), chosen in
// frmChonNhomph; Option shows that chooser again, loaded first when it has
// been closed. Its printout is drawn under report code 22. Laid out in
// frmBaocaoph.ui.
#include "summaries/SummaryWindow.h"
#include "ui_frmBaocaoph.h"

class frmBaocaoph : public SummaryWindow, public Ui::frmBaocaoph
{
    Q_OBJECT

public:
    explicit frmBaocaoph(QWidget* parent = nullptr);

protected:
    std::optional<Choice> currentChoice() const override;
    void openChooser() override;
};
