#include "marks/MarkKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using markinput::RoundMode;

namespace markkeys {

namespace {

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
    m_typed = true;
}

void MarkKeys::keyPress(int& keyAscii)
{
    if (!onMarkCell())
        return;
    const int key = keyAscii;
    if (key == KeyEnter)
        advance(false);
    if (!onMarkCell())
        return;
    const int c = m_cells.col();

    if (!m_cells.numeric(c)) {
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
    const int c = m_cells.col();
    if (!m_cells.present(r)) {
        skipAbsentRows(r);
        if (!isDigit(key))
            return false;
        if (onMarkCell()) {
            typed(digitText(key));
            m_pendingOne = key == '1';
        }
        return true;
    }
    if (key == KeyBackspace) {
        typed(QString());
        m_pendingOne = false;
        return true;
    }
    if (!isDigit(key) && key != '*')
        return true;
    if (m_pendingOne && m_cells.text(r, c) == u"1"_s) {
        // A typed 1 followed by 0 is 10; any other mark key leaves the 1
        // and is the next candidate's mark.
        m_pendingOne = false;
        if (key == '0') {
            typed(u"10"_s);
            moveOn();
            return true;
        }
        moveOn();
        int again = key;
        keyPress(again);
        return true;
    }
    if (key == '1') {
        typed(u"1"_s);
        m_pendingOne = true;
        return true;
    }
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
            const int below = r < lastRow() ? firstPresentFrom(r + 1) : -1;
            go(below < 0 ? 0 : below);
            return;
        }
        if (key == '*') {
            typed(u"10"_s);
            moveOn();
            return;
        }
        QString text = m_cells.text(r, c);
        if (text.isEmpty()) {
            if (isDigit(key)) {
                typed(digitText(key));
                m_cellHadValue = false;
            }
            return;
        }
        if (key == KeyBackspace) {
            text.chop(1);
            if (text.endsWith(u',') || text.endsWith(u'.'))
                text.chop(1);
            typed(text);
            m_cellHadValue = false;
            return;
        }
        if (text == u"10"_s && !m_cellHadValue) {
            moveOn();
            continue;
        }
        if (text.size() == 1 && (key == '.' || key == ',')) {
            typed(text + u',');
            m_cellHadValue = false;
            return;
        }
        if (!isDigit(key))
            return;
        if (m_cellHadValue) {
            typed(digitText(key));
            m_cellHadValue = false;
            return;
        }
        const QString digit = digitText(key);
        if (text == u"1"_s && key == '0') {
            typed(u"10"_s);
            moveOn();
            return;
        }
        if (m_mode == RoundMode::Half) {
            typed(markinput::RoundToHalfText(markinput::ReadTypedMark(text + digit)));
        } else {
            if (text.endsWith(u',')) {
                typed(text + digit);
                return;
            }
            if (text.size() == 1) {
                typed(text + u',' + digit);
                return;
            }
            typed(m_mode == RoundMode::Quarter ? markinput::RoundToQuarterText(markinput::ReadTypedMark(text + digit))
                                               : text + digit);
        }
        moveOn();
        return;
    }
}

void MarkKeys::keyUp(int keyCode)
{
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
    m_cellHadValue = !m_oldText.isEmpty();
    m_typed = false;
    m_pendingOne = false;
}

std::optional<Commit> MarkKeys::cellLeft()
{
    if (!onMarkCell() || !m_typed)
        return std::nullopt;
    m_typed = false;
    const int r = m_cells.row();
    const int c = m_cells.col();
    QString text = m_cells.text(r, c);
    if (text.endsWith(u',') || text.endsWith(u'.'))
        text.chop(1);
    if (m_cells.numeric(c) && !text.isEmpty() && m_mode == RoundMode::Quarter)
        text = markinput::RoundToQuarterText(markinput::ReadTypedMark(text));
    if (text != m_cells.text(r, c))
        m_cells.setText(r, c, text);
    if (text == m_oldText)
        return std::nullopt;
    return Commit{r, c, text};
}

} // namespace markkeys
