#pragma once
// The mark totaliser: the operator chooses an exam group, ticks rooms of it
// and "Chấp nhận" writes each candidate's total of those rooms (MarkTotals).
// Before anything is written the window says how many candidates have a
// subject they sat without a mark; they get no total (a stale one is
// cleared), and "Không" stops the run with nothing written. The totals of a
// run are written in one transaction while the window's bar and percent
// read-out follow them (reported to CurrentProgress() too, whose cancel
// rolls the run back).
//
// A run totals the rooms listed, under the group they were listed for: when
// a chosen group has no rooms the list is emptied, so that no room of the
// group chosen before can be totalled under the new one. The opener shows
// the window modally only when isLoaded is true (groups exist and were read).
// Laid out in frmTonghopDiemthi.ui.
#include "ui_frmTonghopDiemthi.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmTonghopDiemthi : public QDialog, public Ui::frmTonghopDiemthi
{
    Q_OBJECT

public:
    explicit frmTonghopDiemthi(QWidget* parent = nullptr);

    bool isLoaded = false; // set last, when the groups were listed

    // True: the run is complete ("100%", "Đã tổng hợp xong !"); false: it is
    // working ("Đang tổng hợp điểm thi ...").
    void AfterTotalizer(bool bAfter);
    // Hides the read-out and both labels and empties the bar.
    void BeforeTotalizer();
    // Enables or disables the group list, the room list, the tick buttons
    // and "Chấp nhận".
    void EnabledOrDisabled(bool bEnabled);

    void cboNhomthi_Click();
    void cmdChonTatca_Click();
    void cmdBoChonca_Click();
    void cmdDaoChon_Click();
    void cmdChapnhan_Click();
    void cmdHuylenh_Click();
    void cmdTroGiup_Click();

    void done(int result) override;

    // The group whose rooms are listed ("" when none is).
    QString listedGroupCode() const { return m_listedCode; }

private:
    void load();
    // Lists the rooms of the group at the combo's index; false (with its
    // message) when it has none or they could not be read, the list then
    // emptied.
    bool SetupListBoxPhongthi(int index);
    void setAllTicks(Qt::CheckState state);
    QList<qint64> tickedRooms() const;
    // Writes the plan with the window's bar following it.
    void run(const QString& groupCode, const QList<qint64>& rooms);

    QStringList m_groupCodes; // combo item i is group m_groupCodes[i]
    int m_listedIndex = -1;   // the combo index whose rooms are listed
    QString m_listedCode;
    QList<qint64> m_rooms;  // list item i is room m_rooms[i]
    bool m_running = false; // totals are being written
};
