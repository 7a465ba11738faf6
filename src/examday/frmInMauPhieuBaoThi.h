#pragma once
// The exam-notice dialog: the user picks an exam group and a subject, then
// either ticks whole rooms (every candidate of a ticked room gets a notice)
// or picks one room and ticks some of its candidates. OK hides the dialog,
// sets the report code to the exam notices and draws them into the print
// window (PrintMain, examday/ExamNotices.h).
//
// The main window loads it, shows it modally when blLoad is true and unloads
// it otherwise. While the notices are shown it stays loaded, hidden, keeping
// every choice: the print window draws the notices again through PrintMain
// after a change of page set-up and shows the dialog again, modeless, when
// it closes. Cancel unloads it. Laid out in frmInMauPhieuBaoThi.ui.
#include "examday/ExamNotices.h"
#include "ui_frmInMauPhieuBaoThi.h"

#include <QDialog>

#include <array>
#include <vector>

class QRadioButton;

class frmInMauPhieuBaoThi : public QDialog, public Ui::frmInMauPhieuBaoThi
{
    Q_OBJECT

public:
    explicit frmInMauPhieuBaoThi(QWidget* parent = nullptr);
    ~frmInMauPhieuBaoThi() override;

    // Grid columns.
    enum Column { ColLabel = 0, ColCount = 1, ColTick = 2, ColumnCount = 3 };

    // True when the load found at least one exam group; set last.
    bool blLoad = false;
    // optPrintType[0] "In từng phòng", optPrintType[1] "In từng thí sinh".
    std::array<QRadioButton*, 2> optPrintType{};

    // Draws the notices of the ticked rooms or candidates into the print
    // window, from the choices shown; changes none of them.
    void PrintMain();

    // The user's actions.
    void cmbDSNhomThi_Click();
    void cmbDSPhongThi_Click();
    void optPrintType_Click();
    void cmdOK_Click();
    // A double-click on the tick column clears every tick, the next one sets
    // them all again; in the other columns it does nothing.
    void VSFlexDS_DblClick(int col);
    void done(int result) override;

    // The choice the grid's ticks make.
    examnotices::NoticeChoice currentChoice() const;

private:
    examnotices::LoadRefusal LoadData();
    // Reads and shows the chosen group; false (and the group shown before
    // selected again) when its data cannot be read.
    bool showGroup(int index);
    void FillSelectionGrid();
    void SetAllTicks(bool ticked);
    void setColumnLayout();
    bool perRoom() const;

    std::vector<examnotices::NoticeGroup> m_groups;
    std::vector<examnotices::NoticeCandidate> m_candidates;
    int m_groupShown = -1; // the entry whose subjects, rooms and grid are shown
    bool m_tickAll = true; // what the next double-click on the tick column sets
};
