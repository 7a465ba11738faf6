#pragma once
// Reshaping the room division shown in the room-division window by hand, as
// ranges of consecutive rooms with the same number of candidates. The
// operator enters one range at a time ("Điều chỉnh", then "Ghi lại"); the
// newest range wins where it overlaps, and the ranges are kept within the
// group's candidates. "Chấp nhận" hands the rooms back to the room-division
// window (SetAdjustedRooms), which stores them with its own save button;
// nothing is written to the database here.
//
// Opened modally over frmPhongthi, which reads as its owner; the arithmetic
// lives in RoomRangeAdjustment, the controls in frmDieuchinhPhanPT.ui.
#include "candidates/RoomRangeAdjustment.h"
#include "ui_frmDieuchinhPhanPT.h"

#include <QDialog>
#include <QList>

class frmPhongthi;

class frmDieuchinhPhanPT : public QDialog, public Ui::frmDieuchinhPhanPT
{
    Q_OBJECT

public:
    // The owner defaults to the loaded room-division window.
    explicit frmDieuchinhPhanPT(QWidget* parent = nullptr);

    void cmdTaomoi_Click();
    void cmdLuu_Click();
    void cmdOk_Click();
    void cmdExit_Click();

    void done(int result) override;

private:
    bool Docdulieu();
    void showRanges();
    void showCovered(int covered);
    void copyRow(int row);
    void vsfPhanPhongthi_Click();
    void vsfPhanPhongthi_KeyDown(int& keyCode);

    frmPhongthi* m_owner = nullptr;
    QList<roomranges::Range> m_ranges;
    int m_candidates = 0;
    bool isAdjusting = false;
};
