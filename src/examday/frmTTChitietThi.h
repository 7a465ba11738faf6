#pragma once
// The exam-day records window: for the group and subject chosen in
// frmNhomMonthi, room by room, whether each candidate sat the subject, the
// discipline level (the row takes its colour), the answer sheets and a note.
// A child window of the main window, maximised, without a control box (its
// Exit key closes it); the chooser opens it, reloads it in place for another
// choice, and is closed with it. Laid out in frmTTChitietThi.ui; the
// queries, colours and the save are in ExamDayRecords.
//
// The window keeps the choice it shows and the room its grid shows; the room
// list always names the grid's room (a room that cannot be shown, or a save
// refused before leaving a room, puts the list back). Each grid row keeps its
// candidate's pupil code (RowData), by which the save writes, in one
// transaction, the records of every candidate shown, edited or not. A load
// reads everything first and changes the window only when all of it
// succeeded, so a failed load or reload leaves what was shown. A save that
// fails on closing keeps the window open with its edits.
//
// Quick entry of sheet counts (toolbar key NhapToT, on at load): in the sheet
// column a digit replaces the cell and moves one row down, and every other
// key is swallowed.
//
// What the records printout reads: vsfGridTTChiTietThi, lblTenNhomThi,
// lblTenMonThi, lblSLThiSinhPThi and cboPhongThi (public through Ui::).
#include "examday/ExamDayRecords.h"
#include "ui_frmTTChitietThi.h"

#include <QList>
#include <QString>
#include <QWidget>

class frmTTChitietThi : public QWidget, public Ui::frmTTChitietThi
{
    Q_OBJECT

public:
    explicit frmTTChitietThi(QWidget* parent = nullptr);
    ~frmTTChitietThi() override;

    bool isModified = false; // edits not saved
    bool isLoaded = false;   // set last

    // Loads the rooms of the choice and its first room, then the labels; the
    // window changes only when all of it loaded (false after its messages).
    bool ReloadForChoice(const examday::Choice& choice);
    // The room list of the shown choice and its first room; false after its
    // message, nothing changed.
    bool KTComboPhongThi();
    // The room the room list names, into the grid; false after its message
    // (none when no room is selected), the grid and the list as they were.
    bool KTvsfGrid();
    // Dresses and fills the labels; false after an error.
    bool SetValuesLabel();
    // Writes the grid's records (ExamDayRecords::SaveRecords); false after
    // its message, nothing written. Leaves isModified and the Save key alone.
    bool SaveChangedData();
    // Draws the room's records, as the grid shows them, into the print
    // window; false when nothing was drawn.
    bool PrintTTChiTietThi();

    // The save question when there are edits: true when the action may go on
    // (saved, or "Không", which clears isModified).
    bool AskToSave();

    const examday::Choice& choice() const { return m_choice; }
    // The room the grid shows (-1 before the first load).
    qint64 shownRoom() const { return m_gridRoom; }
    bool QuickEntryMode() const { return m_quickEntry; }

    // Keys: the image names of the toolbar buttons ("Save", "NhomMon",
    // "NhapToT", "Preview", "Help", "Exit").
    void tbrToolbar_ButtonClick(const QString& key);
    void cmdMovePrevious_Click();
    void cmdMoveNext_Click();
    // Inverts every candidate's tick (a double click on the "Có thi" header).
    void InvertTicks();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpGrid();
    void fillGrid(const QList<examday::CandidateRecord>& rows, qint64 room);
    void fillRooms(const QList<qint64>& rooms, int selected);
    void roomChosen(int index);
    void restoreRoomEntry();
    void setTick(int row, bool sat);
    void recolour(int row);
    void markModified();
    void quickEntryKey(int& keyCode);
    void gridClicked();

    examday::Choice m_choice;
    qint64 m_gridRoom = -1;
    bool m_quickEntry = true;
    bool m_filling = false;
};
