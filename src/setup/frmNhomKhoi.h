#pragma once
// Taking a grade level's start-of-year list over into an exam group, in an
// exam whose candidates are entered for it. The operator picks the group
// (cboDSNhom) and the grade level (cboDSKhoi) and presses "Chấp nhận": every
// pupil of that grade in the list is registered in the group
// (setup/StartOfYearTakeover.h), the bar prgImport showing how far it has
// got. No message follows and the dialog stays open for the next group and
// grade.
//
// The main window loads it, shows it modally when blLoaded is true and
// unloads it otherwise; loading refuses without a start-of-year list and
// without exam groups. While loaded it keeps the group and grade-level
// recordsets; entry i of each list stands for record i + 1.
//
// The controls are laid out in frmNhomKhoi.ui.
#include "ui_frmNhomKhoi.h"

#include "common/RecordsetHelpers.h"

#include <QDialog>

class frmNhomKhoi : public QDialog, public Ui::frmNhomKhoi
{
    Q_OBJECT

public:
    explicit frmNhomKhoi(QWidget* parent = nullptr);
    ~frmNhomKhoi() override;

    bool blLoaded = false;

    // Opens the list, the groups and the grade levels and fills the lists;
    // false (after its message) when there is nothing to take over.
    bool LoadData();
    // "Chấp nhận": the take-over of the chosen grade into the chosen group.
    void cmdOK_Click();
    // "Đóng": unloads the dialog.
    void cmdCancel_Click();
    void cmdTrogiup_Click();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void closeRecordsets();

    RecordsetPtr rsNhom; // manhom, tennhom of exmDSnhom
    RecordsetPtr rsKhoi; // the distinct grade levels of the list
};
