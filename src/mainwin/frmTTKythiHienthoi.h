#pragma once
// The exam-information dialog: the settings of the working exam that may
// change after it was created (name, start date, objective, pupils per room,
// candidate-number prefix, rounding of marks, what the total adds up,
// anonymisation, mark input, backup on lock). Accepting saves them
// (ExamInformation.h), reloads CurrentExam, renews the main window's caption
// and its menus.
//
// While ViewOtherExam is set when it loads, the dialog shows instead the
// exmInfo row that the exam list has opened from an archive
// (frmDSKythi::rsInfo); the exam list then disables its frames and hides the
// accept button, so nothing can be changed or saved.
//
// The controls are laid out in frmTTKythiHienthoi.ui; the rules of those it
// shares with the new-exam dialog are ExamSettingsDialog's.
#include "mainwin/ExamSettingsDialog.h"
#include "ui_frmTTKythiHienthoi.h"

namespace db {
class Recordset;
}

class frmTTKythiHienthoi : public ExamSettingsDialog, public Ui::frmTTKythiHienthoi
{
    Q_OBJECT

public:
    explicit frmTTKythiHienthoi(QWidget* parent = nullptr);

    bool isLoaded = false;

    void cmdChapnhan_Click();

    // What the dialog holds now, as SaveExamSettings takes it. Values the
    // controls do not know (a RoundMark or ScoringType no item stands for)
    // stay as they were loaded until a control is chosen.
    ExamSettings Settings() const;

private:
    void load();
    void fill(const db::Recordset& row);
};
