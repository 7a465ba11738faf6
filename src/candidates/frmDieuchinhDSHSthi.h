#pragma once
// The per-room candidate list: the candidates of one room of the exam group
// chosen in frmChonNhomthi, in seat order, room after room. Candidates are
// moved up and down or sorted by candidate number in the grid, and the shown
// order is saved as the room's seats. A child window of the main window,
// maximised and without a control box (its Exit button closes it); the
// opener shows it when isLoaded is true and unloads it otherwise. Closing it
// unloads the chooser too.
//
// The group is read from the loaded chooser each time it is needed; when the
// chooser was closed through its close box the window keeps working with the
// group it read last. The reading and writing of rooms and seats are in
// RoomCandidates.
//
// Windows of other work are reached by name through MainWindowCommands:
// the move to another room ("frmChonPhongthi", modal), the room printout
// ("PrintDanhsachHSthi", after the report code is set to the per-room list),
// the own candidate list ("frmNHDSHS") and the chooser itself
// ("frmChonNhomthi"). A name that is not plugged in does nothing.
#include "candidates/RoomCandidates.h"
#include "ui_frmDieuchinhDSHSthi.h"

#include <QString>
#include <QWidget>

class frmDieuchinhDSHSthi : public QWidget, public Ui::frmDieuchinhDSHSthi
{
    Q_OBJECT

public:
    explicit frmDieuchinhDSHSthi(QWidget* parent = nullptr);
    ~frmDieuchinhDSHSthi() override;

    bool isLoaded = false;

    // Dresses and fills the labels; false after an error.
    bool SetValuesLabel();
    // Fills the room list for the group and loads its first room; false
    // (with its message) when the group has no room or the query failed.
    bool KTComboPhongThi();
    // Loads the room shown in the room list into the grid; false when no
    // room is shown, it has no candidate (with its message) or the query
    // failed.
    bool KTvsfGrid();
    // Gives the candidates of the shown room the seats 1..n in their stored
    // order and reloads the grid. A failing read shows its message; a failing
    // write reaches the caller as db::DbException, nothing written.
    void ChangeSTTtoVSF();

    // Draws the shown room's list, as the grid shows it, into the print
    // window (RoomCandidatePrint); false after an error, with its message.
    bool PrintDanhsachHSthi();

    // The chooser confirmed a group while the window is open: the room list,
    // the grid and the labels are loaded again, all three; when one of them
    // failed the chooser's error is shown and the chooser is shown again.
    // Returns whether all three succeeded.
    bool ReloadForChosenGroup();

    // Keys: the image names of the toolbar buttons ("Save", "NhomK", "Clen",
    // "Cxuong", "UpdateTT", "SangPK", "Az", "Za", "ThemHS", "Preview",
    // "Help", "Exit").
    void tbrToolbar_ButtonClick(const QString& key);
    void cmdMovePrevious_Click();
    void cmdMoveNext_Click();

    // The seat order operations of the toolbar.
    void MoveUp();
    void MoveDown();
    // 7 ascending, 8 descending (text, case-sensitive).
    bool SortBySBD(int order);
    // The shown order saved as the seats (nothing for fewer than two rows).
    void SaveSeatOrder();

    // The group the window works with, and its name as stored.
    QString groupCode() const;
    QString groupName() const;
    // The room the room list shows (-1 when none).
    qint64 shownRoom() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void MoveRow(bool down);
    bool UpdateOnSequenced();
    void renumberRows();
    void readGroup() const;

    mutable QString m_groupCode; // the group read last from the chooser
    mutable QString m_groupName;
    bool m_filling = false;
};
