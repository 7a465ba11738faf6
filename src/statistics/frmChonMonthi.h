#pragma once
// The subject and grade chooser of the mark-quality report by subject
// (report code 25). It lists every subject marked with numbers and every
// grade with registered pupils and accepts a grade with a class whose
// candidates sat; otherwise a chooser as statistics/ReportChoices.h
// describes. Laid out in frmChonMonthi.ui.
#include "statistics/ChooserDialog.h"
#include "statistics/ReportChoices.h"
#include "ui_frmChonMonthi.h"

class frmChonMonthi : public statistics::ChooserDialog, public Ui::frmChonMonthi
{
    Q_OBJECT

public:
    explicit frmChonMonthi(QWidget* parent = nullptr);

    // True only when both lists were filled.
    bool isLoaded = false;

    // The last confirmed choice; unset until OK has kept one.
    const statistics::SubjectGradeChoice& choice() const { return m_choice; }

    void cmdChon_Click() override;
    // The scope button: shown again, the last confirmed choice selected.
    void ShowAgain();

private:
    bool load();
    statistics::SubjectGradeChoice selected() const;

    std::vector<statistics::CodeName> m_subjects, m_grades;
    statistics::SubjectGradeChoice m_choice;
};
