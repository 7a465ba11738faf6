#pragma once
// The room division: the operator picks an exam group, divides its
// candidates into rooms by a number of candidates per room or by a number of
// rooms, may change any room's count, and stores rooms, seats and the
// group's room count. A detail view lists every candidate with room and seat.
//
// The ranges are worked out along the group's candidates in candidate-number
// order (NumberedCandidates()), and storing writes exactly that assignment;
// the detail view reads what is stored. The arithmetic and the SQL live in
// RoomDivision; the controls are laid out in frmPhongthi.ui.
//
// The main window loads it, shows it modally when blLoaded is true and
// unloads it otherwise.
#include "candidates/RoomDivision.h"
#include "ui_frmPhongthi.h"

#include <QDialog>
#include <QList>

class frmPhongthi : public QDialog, public Ui::frmPhongthi
{
    Q_OBJECT

public:
    explicit frmPhongthi(QWidget* parent = nullptr);

    bool blLoaded = false;

    // The chosen group's candidates in candidate-number order, and its
    // groups as listed (entry i of cboDSnhom is Groups()[i]).
    const QList<rooms::Candidate>& NumberedCandidates() const { return m_numbered; }
    const QList<rooms::GroupRow>& Groups() const { return m_groups; }
    bool IsDivided() const { return m_divided; }

    // Fills columns 3 and 4 of vsfResult and fits its rooms to the group's
    // candidates.
    void vsfFillSBD();

    // Replaces the listed rooms by rooms 1, 2, … with the given counts (the
    // range dialog's result), each with its first and last candidate
    // number, and enables saving them.
    void SetAdjustedRooms(const QList<int>& counts);

    void cboDSnhom_Click(int index);
    void cmdPreview_Click();
    void cmdDieuchinhPhanPT_Click();
    void cmdDetail_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    void done(int result) override;

private:
    bool LoadData();
    bool SaveData();
    void FillRoomCounts(const QList<rooms::StoredRoom>& stored);
    void FillRoomDetail();
    void ClearRoomResult();
    void setDivided(bool divided);
    QList<rooms::RoomRange> resultRows() const;
    void showRanges(const QList<rooms::RoomRange>& ranges);
    void vsfResult_BeforeEdit(int row, int col, bool& cancel);
    void vsfResult_AfterEdit(int row, int col);

    QList<rooms::GroupRow> m_groups;
    QList<rooms::Candidate> m_numbered;
    QVariant m_groupCode;
    int m_shownIndex = -1; // the group the lists show
    bool m_divided = false;
    QString m_savedCell;
};
