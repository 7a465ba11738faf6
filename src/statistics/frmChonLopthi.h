#pragma once
// The class chooser of the class reports: exam results of a class (report
// code 26, kind 1), mark list of a class (27, kind 2) and attendance of a
// class (51, whatever the kind). It lists every class whose pupils are
// candidates of the exam and accepts, for the two mark reports, a class that
// sat a subject marked with numbers, for the attendance report an exam of the
// year's pupils; otherwise a chooser as statistics/ReportChoices.h describes.
// Unloading it sets the report code to 0, so that the print window no longer
// draws the report again. Laid out in frmChonLopthi.ui.
#include "statistics/ChooserDialog.h"
#include "statistics/ReportChoices.h"
#include "ui_frmChonLopthi.h"

class frmChonLopthi : public statistics::ChooserDialog, public Ui::frmChonLopthi
{
    Q_OBJECT

public:
    explicit frmChonLopthi(QWidget* parent = nullptr);

    // True only when the class list was filled.
    bool isLoaded = false;
    // The report kind: 1 exam results of a class, 2 mark list of a class. Set
    // by the commands and the scope button before the dialog is loaded or
    // shown; the attendance command leaves it as it was.
    static inline int p_ReportInfor = 0;

    // The last confirmed choice; unset until OK has kept one.
    const statistics::ClassChoice& choice() const { return m_choice; }
    // The classes offered, as stored, in the order of cboLopthi.
    const QStringList& classes() const { return m_classes; }

    void cmdChon_Click() override;
    void ShowAgain();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool load();

    QStringList m_classes;
    statistics::ClassChoice m_choice;
};
