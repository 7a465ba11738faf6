#pragma once
// The subject and grade chooser of the mark-quality report by subject
// (report code 25). Its load lists every subject marked with numbers and every
// grade with registered pupils; OK checks the choice (the grade must have a
// class whose candidates sat), keeps it, hides the dialog and asks for the
// report to be drawn (statistics::DrawChosenReport). The dialog stays loaded,
// hidden, while the print window shows the report: the print window draws it
// again from choice(), and its scope button shows the dialog again with that
// choice selected. Close hides it while the print window is loaded and unloads
// it otherwise; the close box unloads it. Laid out in frmChonMonthi.ui.
#include "statistics/ReportChoices.h"
#include "ui_frmChonMonthi.h"

#include <QDialog>

class frmChonMonthi : public QDialog, public Ui::frmChonMonthi
{
    Q_OBJECT

public:
    explicit frmChonMonthi(QWidget* parent = nullptr);

    // True only when both lists were filled.
    bool isLoaded = false;

    // The last confirmed choice; unset until OK has kept one.
    const statistics::SubjectGradeChoice& choice() const { return m_choice; }

    void cmdChon_Click();
    void cmdDong_Click();
    // The scope button: shown again, the last confirmed choice selected.
    void ShowAgain();

    void reject() override; // Esc: as Close

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool load();
    statistics::SubjectGradeChoice selected() const;

    std::vector<statistics::CodeName> m_subjects, m_grades;
    statistics::SubjectGradeChoice m_choice;
};
