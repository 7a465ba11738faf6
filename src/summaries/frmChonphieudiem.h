#pragma once
// The mark-slip dialog: the user picks an exam group and one of its rooms,
// ticks the candidates who get a slip and the items each slip shows (the
// group's subjects, the bonus, the deduction and the total), and prints.
// The slips are drawn into the print window by PrintPhieudiem
// (summaries/MarkSlips.h).
//
// The main window loads it, shows it modally when isLoaded is true and
// unloads it otherwise. Printing hides it, loaded, keeping every choice: the
// print window draws the slips again through PrintPhieudiem after a change
// of page set-up, and its Exit button shows the dialog again. Đóng unloads
// it. Laid out in frmChonphieudiem.ui.
#include "summaries/MarkSlips.h"
#include "ui_frmChonphieudiem.h"

#include <QDialog>

#include <vector>

class frmChonphieudiem : public QDialog, public Ui::frmChonphieudiem
{
    Q_OBJECT

public:
    explicit frmChonphieudiem(QWidget* parent = nullptr);
    ~frmChonphieudiem() override;

    // Grid columns.
    enum Column { ColNumber = 0, ColTick = 1, ColSBD = 2, ColName = 3, ColumnCount = 4 };

    // True when the load listed the groups and showed the first one; set last.
    bool isLoaded = false;

    // Draws a slip for every ticked candidate of the room shown, with the
    // ticked items, into the print window; changes none of the choices.
    void PrintPhieudiem();

    // The user's actions.
    void cboNhom_Click();
    void cboPhong_Click();
    // A double-click on the header of the tick column ticks every candidate.
    void VSFHocsinh_DblClick(int row, int col);
    void cmdIn_Click();
    void cmdHuy_Click();
    void done(int result) override;

    // The ticked candidates and items, in list order.
    std::vector<markslips::SlipCandidate> tickedCandidates() const;
    std::vector<markslips::SlipItem> tickedItems() const;

private:
    markslips::LoadRefusal LoadGroups();
    // Reads and shows the group; false (and the group shown before chosen
    // again) when its data cannot be read.
    bool showGroup(int index);
    // Reads and shows the room; false when its candidates cannot be read.
    bool showRoom(int index);
    void fillCandidateGrid();
    void fillItemList();
    void tickAllCandidates();

    std::vector<markslips::SlipGroup> m_groups;
    std::vector<qint64> m_rooms;
    std::vector<markslips::SlipCandidate> m_candidates; // grid row i is candidate i - 1
    std::vector<markslips::SlipItem> m_items;           // list item i is item i
    int m_groupShown = -1;
    int m_roomShown = -1;
};
