#pragma once
// The exam-forms dialog: the operator chooses an exam group, one of its
// subjects and every room of the group or some of them (frmDSPhongThi), and
// OK draws the form that the report code names into the print window
// (PrintMain): the tracking sheet (8), the blank (-1) or filled (10) status
// summary, or the room mark sheet (11), one room to a page (ExamFormPages).
//
// The main window loads it, shows it modally when blLoad is true and
// unloads it otherwise. OK hides it; it stays loaded with every choice while
// the print window shows the forms, which draws them again through
// PrintMain after a change of page set-up (codes 8, 10 and 11), and its
// timer shows it again once the print window has closed. Cancel unloads it.
// OK stays disabled until a subject of the chosen group is at hand.
// Laid out in frmInmauTheoDoiThi.ui.
#include "common/RecordsetHelpers.h"
#include "examday/ExamFormPages.h"
#include "ui_frmInmauTheoDoiThi.h"

#include <QDialog>
#include <QString>

class QTimer;

class frmInmauTheoDoiThi : public QDialog, public Ui::frmInmauTheoDoiThi
{
    Q_OBJECT

public:
    explicit frmInmauTheoDoiThi(QWidget* parent = nullptr);
    ~frmInmauTheoDoiThi() override;

    // Every exam group (MaNhom, TenNhom, SLPhongthi) in code order; entry k
    // of cmbNhom is record k + 1, the current record the chosen group.
    RecordsetPtr rs_Nhomthi;
    // The subjects of the chosen group (Mamon, Tenmon); entry k of cmbMon is
    // record k + 1.
    RecordsetPtr rs_Monthi;
    // One character per room of the chosen group, '1' chosen for printing.
    QString strPhongThi;
    // True when the load found at least one exam group; set last.
    bool blLoad = false;

    // Draws the forms of the chosen group, subject and rooms into the print
    // window; refuses an empty room choice. Starts the timer in every case.
    void PrintMain();

    // Polls every 100 ms while the forms are shown; shows the dialog again,
    // modally, once the print window is gone.
    QTimer* Timer1 = nullptr;

    void cmbNhom_Click();
    void cmdChooseRooms_Click();
    void cmdOK_Click();
    void Timer1_Timer();
    void done(int result) override;

    // The choice as the printout reads it.
    examforms::ExamFormChoice CurrentChoice() const;

private:
    void Form_Load();
    void UpdateOkState();
    int RoomCountOfChosenGroup() const;
    QString CodeOfChosenGroup() const;

    QString strMaMonThi;    // the subject chosen at OK
    QString strMaNhomTruoc; // the group whose subjects were loaded last
    QString m_subjectsOf;   // the group whose subjects cmbMon shows
};
