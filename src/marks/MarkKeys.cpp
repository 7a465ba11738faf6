/*
 * Turns key presses, key releases and clicks on the mark grid into cell texts and cursor moves. It
 * works only through MarkCells: row, column, present, text, setText and moveTo. Mark cells are
 * rows 1 to lastRow in columns 2 to lastMarkCol. Rows of candidates who did not sit are skipped,
 * and row 0 is the fallback when no row qualifies, which puts the cursor off the mark cells. The
 * host must call cellEntered when the cursor enters a cell and cellLeft when it leaves. Those two
 * share m_oldText, m_typed and m_cellHadValue with the key handlers, and cellLeft returns the
 * Commit of a changed cell.
 */
#include "marks/MarkKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using markinput::RoundMode;

namespace markkeys {

namespace {

// Backspace and Enter are compared with typed characters in keyPress, while Delete, Up and Down
// are compared with key codes on release.
constexpr int KeyBackspace = 8;
constexpr int KeyEnter = 13;
constexpr int KeyDelete = 46;
constexpr int KeyUp = 38;
constexpr int KeyDown = 40;

bool isDigit(int key)
{
    return key >= '0' && key <= '9';
}

QString digitText(int key)
{
    return QString(QChar(key));
}

// A typed text read as a mark and rounded as the mode rounds (halves or
// quarters); none when the text is no mark.
std::optional<QString> roundedText(const QString& text, RoundMode mode)
{
    const std::optional<double> mark = markinput::ReadTypedMark(text);
    if (!mark)
        return std::nullopt;
    // Every mode other than Half rounds to quarters here.
    return mode == RoundMode::Half ? markinput::RoundToHalfText(*mark) : markinput::RoundToQuarterText(*mark);
}

} // namespace

MarkKeys::MarkKeys(MarkCells& cells, const LetterGradeSet& grades)
    : m_cells(cells),
      m_grades(grades)
{
}

bool MarkKeys::onMarkCell() const
{
    const int r = m_cells.row();
    const int c = m_cells.col();
    return r >= 1 && r <= lastRow() && c >= 2 && c <= lastMarkCol();
}

int MarkKeys::firstPresentFrom(int row) const
{
    // Searches from row (at least 1) to the last row; -1 when no candidate there sat.
    for (int r = std::max(row, 1); r <= lastRow(); ++r)
        if (m_cells.present(r))
            return r;
    return -1;
}

int MarkKeys::lastPresentUpTo(int row) const
{
    for (int r = std::min(row, lastRow()); r >= 1; --r)
        if (m_cells.present(r))
            return r;
    return -1;
}

void MarkKeys::go(int row)
{
    m_cells.moveTo(row, m_cells.col());
}

// Searches forward, then wraps to the top. A row outside the mark rows, or a present one, is kept
// as given.
void MarkKeys::skipAbsentRows(int row)
{
    int target = row;
    if (row >= 1 && row <= lastRow() && !m_cells.present(row)) {
        target = firstPresentFrom(row + 1);
        if (target < 0)
            target = firstPresentFrom(1);
        if (target < 0)
            target = 0;
    }
    go(target);
}

void MarkKeys::moveDownToPresentRow(int row)
{
    int target = row;
    if (row >= 1 && row <= lastRow() && !m_cells.present(row)) {
        // Down prefers the rows below, then falls back to the nearest row above;
        // moveUpToPresentRow does the reverse.
        target = row < lastRow() ? firstPresentFrom(row + 1) : -1;
        if (target < 0)
            target = lastPresentUpTo(row - 1);
        if (target < 0)
            target = 0;
    }
    go(target);
}

void MarkKeys::moveUpToPresentRow(int row)
{
    int target = row;
    if (row >= 1 && row <= lastRow() && !m_cells.present(row)) {
        target = row > 1 ? lastPresentUpTo(row - 1) : -1;
        if (target < 0)
            target = firstPresentFrom(row + 1);
        if (target < 0)
            target = 0;
    }
    go(target);
}

// Walks down a column, then to row 1 of the next. Example with lastRow 3 and lastMarkCol 4: (3,2)
// goes to (1,3). From (3,4), numeric entry wraps to (1,2), while letter entry stays put.
void MarkKeys::advance(bool letters)
{
    const int r = m_cells.row();
    const int c = m_cells.col();
    if (r < lastRow())
        m_cells.moveTo(r + 1, c);
    else if (c < lastMarkCol())
        m_cells.moveTo(1, c + 1);
    else if (!letters)
        m_cells.moveTo(1, 2);
}

void MarkKeys::moveOn()
{
    advance(false);
    skipAbsentRows(m_cells.row());
}

void MarkKeys::typed(const QString& text)
{
    m_cells.setText(m_cells.row(), m_cells.col(), text);
    // m_typed tells cellLeft that the cell may have changed since it was entered.
    m_typed = true;
}

void MarkKeys::keyPress(int& keyAscii)
{
    if (!onMarkCell())
        return;
    const int key = keyAscii;
    // Enter moves on first, and the checks below then see the key at the new cell. A move off the
    // mark cells ends handling here.
    if (key == KeyEnter)
        advance(false);
    if (!onMarkCell())
        return;
    const int c = m_cells.col();

    if (!m_cells.numeric(c)) {
        // In a letter column the cursor first settles on the first present row at or below it,
        // wrapping to the top. It does nothing when no candidate sat.
        int target = firstPresentFrom(m_cells.row());
        if (target < 0)
            target = firstPresentFrom(1);
        if (target < 0)
            return;
        if (target != m_cells.row())
            go(target);
        if (const LetterGrade* grade = markinput::GradeOfKey(key, m_grades)) {
            typed(grade->display);
            advance(true);
            skipAbsentRows(m_cells.row());
        }
        return;
    }

    // In whole-mark mode a false result clears keyAscii, so the caller drops the key.
    if (m_mode == RoundMode::Whole) {
        if (!wholeMarkKey(key))
            keyAscii = 0;
        return;
    }
    markKey(key);
}

bool MarkKeys::wholeMarkKey(int key)
{
    const int r = m_cells.row();
    if (!m_cells.present(r)) {
        // Off the row of a candidate who did not sit: a mark key is the mark
        // of the candidate the cursor stops at, and the cursor goes on as
        // after any mark, so that the next key is the next candidate's.
        skipAbsentRows(r);
        if (!isDigit(key) && key != '*')
            return false;
        // When skipping found no present row, the key is used up without writing anything.
        if (!onMarkCell() || !m_cells.present(m_cells.row()))
            return true;
    } else if (key == KeyBackspace) {
        typed(QString());
        return true;
    }
    if (!isDigit(key) && key != '*')
        return true;
    typed(key == '*' ? u"10"_s : digitText(key));
    moveOn();
    return true;
}

void MarkKeys::markKey(int key)
{
    // Rule 5 below may move on and go on with the next cell; a room's cells
    // bound the walk.
    for (int guard = m_cells.rowCount() * m_cells.colCount() + 2; guard > 0; --guard) {
        if (!onMarkCell())
            return;
        const int r = m_cells.row();
        const int c = m_cells.col();
        if (!m_cells.present(r)) {
            // Down to the next candidate who sat, where the key counts: a
            // key dropped here would shift every later mark by one key.
            const int below = r < lastRow() ? firstPresentFrom(r + 1) : -1;
            // Going to row 0 at the last row, or when no one below sat, makes the next pass
            // return.
            go(below < 0 ? 0 : below);
            continue;
        }
        if (key == '*') {
            typed(u"10"_s);
            moveOn();
            return;
        }
        QString text = m_cells.text(r, c);
        // An empty cell takes only a first digit and waits for more; any other key is ignored.
        if (text.isEmpty()) {
            if (isDigit(key)) {
                typed(digitText(key));
                m_cellHadValue = false;
            }
            return;
        }
        if (key == KeyBackspace) {
            // Example: "7,5" becomes "7,", then the dangling comma goes, leaving "7".
            text.chop(1);
            if (text.endsWith(u',') || text.endsWith(u'.'))
                text.chop(1);
            typed(text);
            m_cellHadValue = false;
            return;
        }
        // A "10" typed in this cell is complete, so the key moves on and counts for the next cell.
        if (text == u"10"_s && !m_cellHadValue) {
            moveOn();
            continue;
        }
        // Example: "7" then "," gives "7,", which waits for its decimal.
        if (text.size() == 1 && (key == '.' || key == ',')) {
            typed(text + u',');
            m_cellHadValue = false;
            return;
        }
        if (!isDigit(key))
            return;
        // A cell that held a mark on entry is replaced by the first digit typed.
        if (m_cellHadValue) {
            typed(digitText(key));
            m_cellHadValue = false;
            return;
        }
        const QString digit = digitText(key);
        if (m_mode == RoundMode::Half) {
            // Example: "7" then "3" reads as 7.3 and shows "7,5". Text that is no mark keeps the
            // old text.
            typed(roundedText(text + digit, m_mode).value_or(text));
        } else {
            // Quarters and unrounded marks take three digits: "1" then "0"
            // is "1,0", which waits for its third digit or for the cell to
            // be left (then it is 10).
            if (text.endsWith(u',')) {
                typed(text + digit);
                return;
            }
            // Example: "7" then "2" gives "7,2". A third digit "5" makes "7,25", which stays
            // "7,25" as a quarter; "7,33" would show "7,25".
            if (text.size() == 1) {
                typed(text + u',' + digit);
                return;
            }
            typed(m_mode == RoundMode::Quarter ? roundedText(text + digit, m_mode).value_or(text) : text + digit);
        }
        moveOn();
        return;
    }
}

void MarkKeys::keyUp(int keyCode)
{
    // Delete is acted on at release: it clears the cell and moves down, wrapping to row 1 without
    // skipping absent rows.
    if (keyCode != KeyDelete || !onMarkCell())
        return;
    const int r = m_cells.row();
    typed(QString());
    go(r < lastRow() ? r + 1 : 1);
}

void MarkKeys::gridKeyUp(int keyCode)
{
    if (!onMarkCell())
        return;
    // Arrow keys are handled at release, after the grid has moved, and only settle the cursor on a
    // present row.
    if (keyCode == KeyUp)
        moveUpToPresentRow(m_cells.row());
    else if (keyCode == KeyDown)
        moveDownToPresentRow(m_cells.row());
}

void MarkKeys::click()
{
    if (onMarkCell())
        moveDownToPresentRow(m_cells.row());
}

void MarkKeys::cellEntered()
{
    m_oldText = onMarkCell() ? m_cells.text(m_cells.row(), m_cells.col()) : QString();
    // m_cellHadValue makes the next digit replace rather than extend the mark found on entry.
    m_cellHadValue = !m_oldText.isEmpty();
    m_typed = false;
}

std::optional<Commit> MarkKeys::cellLeft()
{
    if (!onMarkCell() || !m_typed)
        return std::nullopt;
    m_typed = false;
    const int r = m_cells.row();
    const int c = m_cells.col();
    QString text = m_cells.text(r, c);
    // A dangling separator is dropped: "7," is left as "7".
    if (text.endsWith(u',') || text.endsWith(u'.'))
        text.chop(1);
    if (m_cells.numeric(c) && !text.isEmpty()) {
        // Quarter marks are rounded again, so a two-digit "7,3" becomes "7,25". In unrounded mode,
        // "1,0" left unfinished is read as 10.
        if (m_mode == RoundMode::Quarter)
            text = roundedText(text, m_mode).value_or(text);
        else if (m_mode == RoundMode::None && text == u"1,0"_s)
            text = u"10"_s; // a 1 then a 0 left waiting for a third digit
    }
    if (text != m_cells.text(r, c))
        m_cells.setText(r, c, text);
    // Text typed back to what the cell held on entry yields no commit.
    if (text == m_oldText)
        return std::nullopt;
    return Commit{r, c, text};
}

} // namespace markkeys
