// The keyboard rules of mark entry over a plain grid: every rounding mode's
// key sequences, what 1 then 0 is in each mode (no key landing in the next
// candidate's cell), letter marks, absent rows skipped, Delete, the arrows,
// and commits only of cells typed into.
#include "marks/MarkKeys.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace markkeys;
using markinput::RoundMode;

namespace {

// A grid of `rows` candidates and the given mark columns (true numeric),
// the cursor's moves raising cell-left and cell-entered as the grid does.
class PlainCells : public MarkCells
{
public:
    PlainCells(int candidates, QList<bool> kinds, QList<int> absent = {})
        : m_kinds(std::move(kinds)),
          keys(*this, LetterGradeSet())
    {
        m_rows = candidates + 1;
        m_texts.resize(m_rows * colCount());
        m_present.fill(true, m_rows);
        for (int r : absent)
            m_present[r] = false;
    }

    int rowCount() const override { return m_rows; }
    int colCount() const override { return int(m_kinds.size()) + 3; }
    int row() const override { return m_row; }
    int col() const override { return m_col; }
    void moveTo(int row, int col) override
    {
        if (row == m_row && col == m_col)
            return;
        if (const auto c = keys.cellLeft())
            commits << u"%1:%2=%3"_s.arg(c->row).arg(c->col).arg(c->text);
        m_row = row;
        m_col = col;
        keys.cellEntered();
    }
    QString text(int row, int col) const override { return m_texts.value(row * colCount() + col); }
    void setText(int row, int col, const QString& text) override { m_texts[row * colCount() + col] = text; }
    bool present(int row) const override { return m_present.value(row); }
    bool numeric(int col) const override { return m_kinds.value(col - 2, true); }

    void start(int row = 1, int col = 2)
    {
        m_row = row;
        m_col = col;
        keys.cellEntered();
    }
    void type(const QString& keysTyped)
    {
        for (const QChar k : keysTyped) {
            int ascii = k == u'\n' ? 13 : k == u'\b' ? 8 : k.unicode();
            keys.keyPress(ascii);
        }
    }
    QStringList column(int col = 2) const
    {
        QStringList out;
        for (int r = 1; r < m_rows; ++r)
            out << text(r, col);
        return out;
    }

    QList<bool> m_kinds;
    int m_rows = 1;
    QList<QString> m_texts;
    QList<bool> m_present;
    int m_row = -1;
    int m_col = -1;
    MarkKeys keys;
    QStringList commits;
};

struct TypingCase
{
    RoundMode mode;
    QString typed;
    QString shown;  // the first cell's text after the keys
    int cursorRow;  // where the cursor is then
    QString stored; // what leaving the cell committed ("" nothing)
};

// Four candidates, all present, one numeric column; after the keys the
// cursor is sent to the hidden column so the first cell is committed.
TEST(MarkKeysTest, EveryModesKeySequences)
{
    const TypingCase cases[] = {
        {RoundMode::Whole, u"7"_s, u"7"_s, 2, u"1:2=7"_s},
        {RoundMode::Whole, u"*"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::Whole, u"1"_s, u"1"_s, 2, u"1:2=1"_s}, // a 1 is a mark at once
        {RoundMode::Whole, u"10"_s, u"1"_s, 3, u"1:2=1"_s},
        {RoundMode::Whole, u"15"_s, u"1"_s, 3, u"1:2=1"_s},
        {RoundMode::Whole, u"1\n0"_s, u"1"_s, 4, u"1:2=1"_s},
        {RoundMode::Whole, u"x"_s, u""_s, 1, u""_s},
        {RoundMode::Half, u"75"_s, u"7,5"_s, 2, u"1:2=7,5"_s},
        {RoundMode::Half, u"72"_s, u"7"_s, 2, u"1:2=7"_s},
        {RoundMode::Half, u"78"_s, u"8"_s, 2, u"1:2=8"_s},
        {RoundMode::Half, u"98"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::Half, u"05"_s, u"0,5"_s, 2, u"1:2=0,5"_s},
        {RoundMode::Half, u"10"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::Half, u"7\n"_s, u"7"_s, 2, u"1:2=7"_s},
        {RoundMode::Half, u"7,5"_s, u"7,5"_s, 2, u"1:2=7,5"_s},
        {RoundMode::Half, u"*"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::Half, u"75\b"_s, u"7,5"_s, 2, u"1:2=7,5"_s}, // Backspace acts on the next cell
        {RoundMode::Quarter, u"72"_s, u"7,2"_s, 1, u"1:2=7,25"_s},
        {RoundMode::Quarter, u"725"_s, u"7,25"_s, 2, u"1:2=7,25"_s},
        {RoundMode::Quarter, u"735"_s, u"7,25"_s, 2, u"1:2=7,25"_s},
        {RoundMode::Quarter, u"999"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::Quarter, u"075"_s, u"0,75"_s, 2, u"1:2=0,75"_s},
        {RoundMode::Quarter, u"74\n"_s, u"7,5"_s, 2, u"1:2=7,5"_s},
        {RoundMode::Quarter, u"10"_s, u"1,0"_s, 1, u"1:2=10"_s}, // waits; left, it is 10
        {RoundMode::Quarter, u"1,05"_s, u"1"_s, 2, u"1:2=1"_s},  // a comma first: 1.05
        {RoundMode::Quarter, u"7,"_s, u"7,"_s, 1, u"1:2=7"_s},   // a trailing comma goes
        {RoundMode::None, u"725"_s, u"7,25"_s, 2, u"1:2=7,25"_s},
        {RoundMode::None, u"72\n"_s, u"7,2"_s, 2, u"1:2=7,2"_s},
        {RoundMode::None, u"10"_s, u"1,0"_s, 1, u"1:2=10"_s},
        {RoundMode::None, u"1,00"_s, u"1,00"_s, 2, u"1:2=1,00"_s},
        {RoundMode::None, u"*"_s, u"10"_s, 2, u"1:2=10"_s},
        {RoundMode::None, u"7,5\b"_s, u"7"_s, 1, u"1:2=7"_s},
        {RoundMode::None, u"72\b"_s, u"7"_s, 1, u"1:2=7"_s},
    };
    for (const TypingCase& c : cases) {
        PlainCells cells(4, {true});
        cells.keys.setMode(c.mode);
        cells.start();
        cells.type(c.typed);
        const auto label = (u"mode %1, keys %2"_s.arg(int(c.mode)).arg(c.typed)).toStdString();
        EXPECT_EQ(cells.text(1, 2), c.shown) << label;
        EXPECT_EQ(cells.row(), c.cursorRow) << label;
        cells.moveTo(cells.row(), 3);
        cells.moveTo(1, 3);
        EXPECT_EQ(cells.commits.value(0), c.stored) << label;
    }
}

// Marks typed one after another over a room whose second candidate shows a
// stored 4.5: every key stays in the cell of the candidate it was typed for.
TEST(MarkKeysTest, OneThenZeroNeverReachesTheNextCandidate)
{
    const struct
    {
        RoundMode mode;
        QString typed;
        QStringList shown; // the four cells after the keys
        int cursorRow;
        QStringList commits; // after the cursor is sent off the column
    } cases[] = {
        // Whole marks: each digit is a mark at once.
        {RoundMode::Whole, u"10"_s, {u"1"_s, u"0"_s, {}, {}}, 3, {u"1:2=1"_s, u"2:2=0"_s}},
        {RoundMode::Whole, u"1*"_s, {u"1"_s, u"10"_s, {}, {}}, 3, {u"1:2=1"_s, u"2:2=10"_s}},
        // Quarters: 1, 0 waits as "1,0"; a third digit completes it.
        {RoundMode::Quarter, u"105"_s, {u"1"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=1"_s}},
        {RoundMode::Quarter, u"100"_s, {u"10"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=10"_s}},
        {RoundMode::Quarter, u"10\n"_s, {u"10"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=10"_s}},
        {RoundMode::Quarter, u"10\n725"_s, {u"10"_s, u"7,25"_s, {}, {}}, 3, {u"1:2=10"_s, u"2:2=7,25"_s}},
        {RoundMode::Quarter, u"10\n\n9"_s, {u"10"_s, u"4.5"_s, u"9"_s, {}}, 3, {u"1:2=10"_s, u"3:2=9"_s}},
        // Unrounded marks: the same, the third digit kept.
        {RoundMode::None, u"105"_s, {u"1,05"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=1,05"_s}},
        {RoundMode::None, u"100"_s, {u"1,00"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=1,00"_s}},
        {RoundMode::None, u"10\n"_s, {u"10"_s, u"4.5"_s, {}, {}}, 2, {u"1:2=10"_s}},
        {RoundMode::None, u"10\n65"_s, {u"10"_s, u"6,5"_s, {}, {}}, 2, {u"1:2=10"_s, u"2:2=6,5"_s}},
        // Halves: two digits a mark, so 1, 0 is 10 at once.
        {RoundMode::Half, u"105"_s, {u"10"_s, u"5"_s, {}, {}}, 2, {u"1:2=10"_s, u"2:2=5"_s}},
    };
    for (const auto& c : cases) {
        PlainCells cells(4, {true});
        cells.setText(2, 2, u"4.5"_s);
        cells.keys.setMode(c.mode);
        cells.start();
        cells.type(c.typed);
        const auto label = (u"mode %1, keys %2"_s.arg(int(c.mode)).arg(c.typed)).toStdString();
        EXPECT_EQ(cells.row(), c.cursorRow) << label;
        cells.moveTo(cells.row(), 3);
        EXPECT_EQ(cells.column(), c.shown) << label;
        EXPECT_EQ(cells.commits, c.commits) << label;
    }
}

TEST(MarkKeysTest, AbsentRowsAreSkipped)
{
    // Rows 2 and 4 absent of five.
    for (const RoundMode mode : {RoundMode::Whole, RoundMode::Half, RoundMode::Quarter, RoundMode::None}) {
        PlainCells cells(5, {true}, {2, 4});
        cells.keys.setMode(mode);
        cells.start();
        cells.type(u"*"_s);
        EXPECT_EQ(cells.row(), 3) << int(mode);
        cells.type(u"*"_s);
        EXPECT_EQ(cells.row(), 5) << int(mode);
        cells.type(u"*"_s); // the last row: back to the first present row
        EXPECT_EQ(cells.row(), 1) << int(mode);
        EXPECT_EQ(cells.column(), (QStringList{u"10"_s, QString(), u"10"_s, QString(), u"10"_s})) << int(mode);
        // Enter passes over absent rows too, writing nothing.
        cells.type(u"\n"_s);
        EXPECT_EQ(cells.row(), 3) << int(mode);
        EXPECT_EQ(cells.commits, (QStringList{u"1:2=10"_s, u"3:2=10"_s, u"5:2=10"_s})) << int(mode);
    }
    // Whole marks on an absent row: off it, the digit written where the
    // cursor stops; other keys are swallowed.
    PlainCells cells(3, {true}, {1});
    cells.start(1);
    int key = 'x';
    cells.keys.keyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(cells.row(), 2);
    // A mark key there is the next present candidate's mark, and the
    // cursor goes on, so the key after it is the next candidate's.
    cells.start(1);
    cells.type(u"7"_s);
    EXPECT_EQ(cells.row(), 3);
    EXPECT_EQ(cells.text(2, 2), u"7"_s);
    cells.start(1);
    cells.type(u"*8"_s);
    EXPECT_EQ(cells.column(), (QStringList{QString(), u"10"_s, u"8"_s}));
    // So in the other modes: the digits typed on an absent row go on below.
    for (const RoundMode mode : {RoundMode::Half, RoundMode::Quarter, RoundMode::None}) {
        PlainCells quarters(3, {true}, {1});
        quarters.keys.setMode(mode);
        quarters.start(1);
        quarters.type(u"75"_s);
        EXPECT_EQ(quarters.column(), (QStringList{QString(), u"7,5"_s, QString()})) << int(mode);
    }
    // Halves on an absent row with nobody present below: to the header,
    // where keys do nothing.
    PlainCells tail(3, {true}, {3});
    tail.keys.setMode(RoundMode::Half);
    tail.start(3);
    tail.type(u"7"_s);
    EXPECT_EQ(tail.row(), 0);
    tail.type(u"7"_s);
    EXPECT_EQ(tail.column(), (QStringList{QString(), QString(), QString()}));
}

TEST(MarkKeysTest, CursorMovesToPresentRows)
{
    // Absent: 1, 3, 5 of five.
    PlainCells cells(5, {true}, {1, 3, 5});
    const struct
    {
        int from;
        int down;
        int up;
        int skip;
    } cases[] = {{1, 2, 2, 2}, {2, 2, 2, 2}, {3, 4, 2, 4}, {5, 4, 4, 2}};
    for (const auto& c : cases) {
        cells.start(c.from);
        cells.keys.moveDownToPresentRow(c.from);
        EXPECT_EQ(cells.row(), c.down) << c.from;
        cells.start(c.from);
        cells.keys.moveUpToPresentRow(c.from);
        EXPECT_EQ(cells.row(), c.up) << c.from;
        cells.start(c.from);
        cells.keys.skipAbsentRows(c.from);
        EXPECT_EQ(cells.row(), c.skip) << c.from;
    }
    PlainCells nobody(2, {true}, {1, 2});
    nobody.start(1);
    nobody.keys.moveDownToPresentRow(1);
    EXPECT_EQ(nobody.row(), 0);
}

TEST(MarkKeysTest, TheCursorGoesOnToTheNextColumnAndBack)
{
    PlainCells cells(2, {true, true});
    cells.start();
    cells.type(u"2234"_s);
    EXPECT_EQ(cells.column(2), (QStringList{u"2"_s, u"2"_s}));
    EXPECT_EQ(cells.column(3), (QStringList{u"3"_s, u"4"_s}));
    EXPECT_EQ(cells.row(), 1);
    EXPECT_EQ(cells.col(), 2);
}

TEST(MarkKeysTest, LetterMarks)
{
    // Row 2 absent; the only column is letter-marked.
    PlainCells cells(3, {false}, {2});
    cells.start();
    cells.type(u"a"_s);
    EXPECT_EQ(cells.row(), 3);
    cells.type(u"G"_s); // the last row of the last column: the cursor stays
    EXPECT_EQ(cells.row(), 3);
    EXPECT_EQ(cells.column(), (QStringList{u"K"_s, QString(), u"G"_s}));
    cells.moveTo(2, 2);
    cells.type(u"x"_s); // nothing written, but off the absent row
    EXPECT_EQ(cells.row(), 3);
    EXPECT_EQ(cells.text(3, 2), u"G"_s);
    cells.moveTo(1, 3);
    EXPECT_EQ(cells.commits, (QStringList{u"1:2=K"_s, u"3:2=G"_s}));
}

TEST(MarkKeysTest, ShownMarksAreReplacedAndNeverRewrittenByPassingOver)
{
    PlainCells cells(3, {true});
    cells.setText(1, 2, u"9.3"_s);
    cells.setText(2, 2, u"7.5"_s);
    cells.setText(3, 2, u"7"_s);
    cells.keys.setMode(RoundMode::Quarter);
    cells.start();
    // Passing over with Enter and the arrows commits nothing.
    cells.type(u"\n"_s);
    cells.moveTo(3, 2);
    cells.keys.gridKeyUp(40);
    cells.moveTo(1, 2);
    EXPECT_TRUE(cells.commits.isEmpty());
    EXPECT_EQ(cells.text(1, 2), u"9.3"_s);
    // The first digit over a shown mark replaces it; a comma on a shown
    // single digit continues it.
    cells.moveTo(2, 2);
    cells.type(u"8"_s);
    EXPECT_EQ(cells.text(2, 2), u"8"_s);
    cells.moveTo(3, 2);
    cells.type(u",5"_s);
    EXPECT_EQ(cells.text(3, 2), u"7,5"_s);
    cells.moveTo(1, 3);
    EXPECT_EQ(cells.commits, (QStringList{u"2:2=8"_s, u"3:2=7,5"_s}));
}

TEST(MarkKeysTest, DeleteEmptiesAndMovesDownWithoutSkipping)
{
    PlainCells cells(3, {true}, {2});
    cells.setText(1, 2, u"7.5"_s);
    cells.setText(3, 2, u"6"_s);
    cells.start();
    cells.keys.keyUp(46);
    EXPECT_EQ(cells.row(), 2);
    cells.moveTo(3, 2);
    cells.keys.keyUp(46);
    EXPECT_EQ(cells.row(), 1);
    EXPECT_EQ(cells.column(), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(cells.commits, (QStringList{u"1:2="_s, u"3:2="_s}));
}

TEST(MarkKeysTest, KeysOffAMarkCellDoNothing)
{
    PlainCells cells(2, {true});
    cells.start(1, 3); // the hidden column, as after a save
    cells.type(u"7"_s);
    cells.keys.keyUp(46);
    EXPECT_EQ(cells.column(), (QStringList{QString(), QString()}));
    EXPECT_EQ(cells.row(), 1);
    EXPECT_EQ(cells.col(), 3);
}

} // namespace
