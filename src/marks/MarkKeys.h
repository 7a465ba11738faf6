#pragma once
// The keyboard rules of the mark-entry grid: the grid never edits a cell by
// itself; every key typed while a mark cell is current writes that cell and
// moves the cursor on, skipping the rows of candidates who did not sit the
// subject, and a typed cell's text becomes a mark when the cursor leaves it.
//
// The rules act on MarkCells, what they see of the grid: row 0 is the
// header, rows 1 to rowCount() − 1 are candidates, columns 2 to colCount() − 2
// hold marks (the last column is the hidden pupil code). Moving the cursor
// through MarkCells raises the grid's cell-left and cell-entered events,
// which the window passes on to cellLeft() and cellEntered().
//
// Keys (keyPress, with the character code; keyUp for Delete and the arrows):
//   - Enter moves one row down (to the next mark column from the last row;
//     back to the first from the last row of the last one) and on off an
//     absent row.
//   - Letter-marked column: a grade's input key (capital or small, in the
//     order A, B, C, G) writes its display text and moves on; nothing else
//     writes.
//   - Whole marks: each digit is a mark at once, "*" is 10, and the cursor
//     moves on; Backspace empties the cell.
//   - Halves, quarters and unrounded marks: digits fill the cell up to two
//     (halves) or three digits, when the mark is rounded (halves, quarters)
//     and the cursor moves on; a comma after the first digit starts the
//     decimals, and in quarters and unrounded marks so does a second digit
//     ("1" then "0" shows "1,0" and waits; left so, it is 10); "*" is 10;
//     Backspace removes the last character; the first digit typed over a
//     shown mark replaces it.
//   - A mark key typed on the row of a candidate who did not sit counts for
//     the next candidate who did, so no key lands in another's cell.
//   - Delete empties the cell and moves one row down (no skipping).
//   - The arrows and a click move off an absent row.
// A cell the user typed nothing into is never committed, so passing over a
// stored mark leaves it as it is.
#include "data/SchoolSettings.h"
#include "marks/MarkInput.h"

#include <QString>

#include <optional>

namespace markkeys {

class MarkCells
{
public:
    virtual ~MarkCells() = default;
    virtual int rowCount() const = 0;
    virtual int colCount() const = 0;
    virtual int row() const = 0;
    virtual int col() const = 0;
    // Moves the cursor (raising cell-left and cell-entered) and brings the
    // cell into view.
    virtual void moveTo(int row, int col) = 0;
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    // The candidate of the row sat the subject.
    virtual bool present(int row) const = 0;
    // The column holds numeric marks (else letter marks).
    virtual bool numeric(int col) const = 0;
};

// A cell left with a typed text that differs from the one it showed.
struct Commit
{
    int row = 0;
    int col = 0;
    QString text;
};

class MarkKeys
{
public:
    // The grades' display texts as the grid shows them.
    MarkKeys(MarkCells& cells, const LetterGradeSet& grades);

    void setMode(markinput::RoundMode mode) { m_mode = mode; }
    markinput::RoundMode mode() const { return m_mode; }
    void setGrades(const LetterGradeSet& grades) { m_grades = grades; }

    // The window's key-press: keyAscii may be set to 0 to swallow the key.
    void keyPress(int& keyAscii);
    // The window's key-up: Delete (46).
    void keyUp(int keyCode);
    // The grid's key-up after it moved the cursor: Up (38), Down (40).
    void gridKeyUp(int keyCode);
    void click();

    void cellEntered();
    // The cell being left (still current): its typed text tidied (a trailing
    // comma dropped, quarters rounded) and returned when it changed.
    std::optional<Commit> cellLeft();

    bool onMarkCell() const;

    // Cursor moves, each to the given row of the current column.
    void skipAbsentRows(int row);
    void moveDownToPresentRow(int row);
    void moveUpToPresentRow(int row);

private:
    int lastRow() const { return m_cells.rowCount() - 1; }
    int lastMarkCol() const { return m_cells.colCount() - 2; }
    int firstPresentFrom(int row) const; // -1 when none
    int lastPresentUpTo(int row) const;  // -1 when none
    void go(int row);
    void advance(bool letters);
    void moveOn();
    void typed(const QString& text);
    bool wholeMarkKey(int key);
    void markKey(int key);

    MarkCells& m_cells;
    LetterGradeSet m_grades;
    markinput::RoundMode m_mode = markinput::RoundMode::Whole;
    QString m_oldText;
    bool m_cellHadValue = false;
    bool m_typed = false; // a key wrote the current cell
};

} // namespace markkeys
