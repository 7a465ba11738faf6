#pragma once
// The new-exam dialog: the exam's code, name, start date and objective and
// its system settings (where the candidates come from, the candidate-number
// prefix, the rounding of marks, anonymisation, how marks are entered). On
// acceptance the exam is created in the working tables (ExamCreation.h),
// CurrentExam is loaded from its new row, and the main window's caption names
// it. The main window loads the dialog, shows it while isLoaded is true, and
// refreshes its menus once it has gone.
//
// The controls are laid out in frmKhoitaoKythiMoi.ui; the rules of those it
// shares with the exam-information dialog are ExamSettingsDialog's.
#include "mainwin/ExamSettingsDialog.h"
#include "ui_frmKhoitaoKythiMoi.h"

class frmKhoitaoKythiMoi : public ExamSettingsDialog, public Ui::frmKhoitaoKythiMoi
{
    Q_OBJECT

public:
    explicit frmKhoitaoKythiMoi(QWidget* parent = nullptr);

    bool isLoaded = false;

    void cmdChapnhan_Click();

    // What the dialog holds now, as CreateExam takes it.
    ExamSettings Input() const;

protected:
    // Tab and Shift+Tab leave the start date for the next or the previous
    // control, as they leave a text box, instead of walking its day, month
    // and year: keys typed after one Tab from a box land in the next box.
    // Within the date the arrow keys and the typed digits move from part to
    // part.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
};
