#pragma once
// The grade chooser of the grade reports: exam results of a grade (report
// code 28, type 3), pass rates of its classes (29, type 4) and result
// categories of its classes (30, type 5). Its load lists every grade with
// registered pupils; OK checks the choice (a candidate of the grade must have
// sat a subject marked with numbers), keeps it, hides the dialog and asks for
// the report of the type to be drawn (statistics::DrawChosenReport). The
// dialog stays loaded, hidden, while the print window shows the report, which
// is drawn again from choice(); the scope button shows it again with that
// choice selected. Close hides it while the print window is loaded and unloads
// it otherwise; the close box unloads it. Laid out in frmChonKhoithi.ui.
#include "statistics/ReportChoices.h"
#include "ui_frmChonKhoithi.h"

#include <QDialog>

class frmChonKhoithi : public QDialog, public Ui::frmChonKhoithi
{
    Q_OBJECT

public:
    explicit frmChonKhoithi(QWidget* parent = nullptr);

    // True only when the grade list was filled.
    bool isLoaded = false;
    // The report type: 3, 4 or 5 (codes 28, 29, 30). Set by the commands and
    // the scope button before the dialog is loaded or shown.
    static inline int p_ReportType = 0;

    // The last confirmed choice; unset until OK has kept one.
    const statistics::GradeChoice& choice() const { return m_choice; }

    void cmdChon_Click();
    void cmdDong_Click();
    void ShowAgain();

    void reject() override; // Esc: as Close

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool load();

    std::vector<statistics::CodeName> m_grades;
    statistics::GradeChoice m_choice;
};
