#pragma once
// The group-and-room chooser of the room mark summary: the operator picks an
// exam group and one of its rooms (rooms of its candidates, Null rooms left
// out), and "Chọn" hands the choice over (p_MaNhom, p_TenNhom, p_Phongthi)
// and opens the room summary frmBaocaoph, or reloads it in place when it is
// open. The chooser stays loaded, hidden, while the summary is open; the
// summary's Option button shows it again. A group without rooms disables
// "Chọn", without a message. Laid out in frmChonNhomph.ui.
#include "summaries/MarkSummary.h"
#include "ui_frmChonNhomph.h"

#include <QDialog>
#include <QString>

#include <vector>

class frmChonNhomph : public QDialog, public Ui::frmChonNhomph
{
    Q_OBJECT

public:
    explicit frmChonNhomph(QWidget* parent = nullptr);

    bool isLoaded = false; // set last, when the group list was filled
    // The confirmed choice, set by "Chọn": the group's code, its name as
    // stored and the room.
    QString p_MaNhom;
    QString p_TenNhom;
    qint64 p_Phongthi = -1;

    // Fills the group list; false (with its message) when there is none or
    // it cannot be read.
    bool LoadGroups();
    // Fills the room list of the selected group.
    void LoadRooms();
    void cmdChon_Click();
    void cmdHuy_Click();
    void done(int result) override;

private:
    std::vector<marksummary::GroupEntry> m_groups;
    std::vector<qint64> m_rooms;
};
