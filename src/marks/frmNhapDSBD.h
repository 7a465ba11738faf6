#pragma once
// The mark-entry window: the marks of one subject of one exam group, typed
// room by room (by candidate number or by name) or, when the exam enters
// marks by anonymisation code, paper bag by paper bag. A child window of the
// main window, opened maximised by the group-and-subject chooser
// (frmNhomMonthi, purpose 3), which stays loaded and hidden while the window
// is open; the toolbar's "other" shows it again and its "Chọn" reloads the
// window in place (LoadData). Laid out in frmNhapDSBD.ui; the queries and the
// save are in MarkEntry, the keys in MarkKeys.
//
// LoadData reads the chooser's pending choice and everything it shows
// first, and changes the window only when all of it loaded: a refused
// reload leaves the window on what it showed, and only a load that
// succeeded takes the chooser's choice as handed over.
//
// Marks: the grid never edits by itself. Keys typed while a mark cell is
// current (also while the room list or its buttons have the focus) write
// the cell by the rules of MarkKeys, and a cell typed into becomes a pending
// change when the cursor leaves it. Only changed marks are written, in one
// transaction, by the toolbar's "save" or after a yes to the save question
// (room change, "other", exit, closing). A no discards the pending changes
// and shows the stored marks again, so a later save never writes them;
// "Xem lại" (and Escape) keeps them and stays; a save that fails keeps the
// room, its edits and the window.
//
// The rounding keys answer Ctrl+1 to Ctrl+4 anywhere in the window; the
// plain keys stay the grid's.
#include "marks/MarkEntry.h"
#include "marks/MarkInput.h"
#include "marks/MarkKeys.h"
#include "ui_frmNhapDSBD.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class frmNhapDSBD : public QWidget, public Ui::frmNhapDSBD
{
    Q_OBJECT

public:
    explicit frmNhapDSBD(QWidget* parent = nullptr);
    ~frmNhapDSBD() override;

    bool blLoaded = false; // set last: the first load succeeded
    QString strManhom;     // the group and subject shown
    QString strMamon;
    bool isModified = false; // marks changed and not saved

    // Loads the chooser's choice: rooms or bags, grid, rounding mode back to
    // whole marks, labels, then the first entry (or, for the same group and
    // subject by room, the one shown). False after its message, the window
    // unchanged.
    bool LoadData();
    // Writes the pending marks; false after its message, the marks kept.
    bool SaveData();

    // The entry the combo names, into the grid (after the save question).
    void cboDSPhong_Click();
    void cmdPre_Click();
    void cmdNext_Click();
    // Keys: "save", "other", "key1" to "key4", "help", "exit".
    void Toolbar1_ButtonClick(const QString& key);

    markinput::RoundMode roundMode() const { return m_keys->mode(); }
    markentry::EntryBy entryBy() const { return m_by; }
    // The combo index of the room or bag the grid shows (-1 none).
    int shownEntry() const { return m_shown; }
    const markentry::MarkChanges& pendingMarks() const { return m_changes; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GridCells;
    friend class GridCells;

    void setUpGrid(const markentry::Subject& subject);
    void fillEntries();
    bool loadEntry(int index);
    void fillGrid(const QList<markentry::Candidate>& candidates, int index);
    void setRoundMode(markinput::RoundMode mode);
    void restoreEntry();
    void commitCurrentCell();
    void cellLeft();
    void markChanged();
    // The question before leaving the marks shown: true when the action may
    // go on (saved, or "Không", which discards the pending marks); false
    // for "Xem lại" or Escape, which keep them, and for a failed save.
    bool askToSave();
    void discardChanges();
    // The mark column takes the grid's width left by the first two.
    void fitMarkColumn();

    std::unique_ptr<GridCells> m_cells;
    std::unique_ptr<markkeys::MarkKeys> m_keys;
    LetterGradeSet m_grades; // display texts as shown
    markentry::EntryBy m_by = markentry::EntryBy::Number;
    markentry::Listing m_listing;
    markentry::MarkChanges m_changes;
    QList<bool> m_present; // by grid row
    int m_shown = -1;
    bool m_gridReady = false;
    bool m_filling = false;
};
