#pragma once
// The grade chooser of the grade reports: exam results of a grade (report
// code 28, type 3), pass rates of its classes (29, type 4) and result
// categories of its classes (30, type 5). It lists every grade with
// registered pupils and accepts a grade a candidate of which sat a subject
// marked with numbers; otherwise a chooser as statistics/ReportChoices.h
// describes. Laid out in frmChonKhoithi.ui.
#include "statistics/ChooserDialog.h"
#include "statistics/ReportChoices.h"
#include "ui_frmChonKhoithi.h"

class frmChonKhoithi : public statistics::ChooserDialog, public Ui::frmChonKhoithi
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

    void cmdChon_Click() override;
    void ShowAgain();

private:
    bool load();

    std::vector<statistics::CodeName> m_grades;
    statistics::GradeChoice m_choice;
};
