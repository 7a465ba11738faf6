// The grid as a table of texts: shape, rows as a list, clearing, searching,
// sorting and merging. Every test runs with Qt's model tester attached.
#include "GridTestSupport.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

// The empty body leaves every test on the fixture's grid exactly as the fixture builds it.
class FlexGridModelTest : public gridtest::GridFixture
{
};

TEST_F(FlexGridModelTest, ShapeFollowsRowsColsAndFixedCounts)
{
    // A new grid has one row, one column, one fixed row and no fixed columns, so its only cell is
    // a header cell.
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->Cols(), 1);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);

    fill(4, 3);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->columnCount(), 3);
    // Fill writes "row,col" into each cell, so cell (2,1) reads "2,1"; the checks below rely on
    // that pattern.
    EXPECT_EQ(grid->TextMatrix(2, 1), u"2,1"_s);

    // Growing keeps the texts; shrinking drops what falls outside.
    grid->setCols(5);
    grid->setRows(6);
    EXPECT_EQ(grid->TextMatrix(3, 2), u"3,2"_s);
    // Cell (5,4) lies in both a new row and a new column, so it starts empty.
    EXPECT_EQ(grid->TextMatrix(5, 4), QString());
    grid->setCols(2);
    grid->setRows(2);
    EXPECT_EQ(grid->TextMatrix(1, 1), u"1,1"_s);
    // After shrinking to 2 by 2, column 2 no longer exists and reads empty even though it held
    // "1,2" before.
    EXPECT_EQ(grid->TextMatrix(1, 2), QString());

    // Fixed counts and row counts hold each other up.
    grid->setFixedRows(3);
    // Asking for 3 fixed rows in a 2-row grid grows the grid to 3 rows; cutting the rows back to 1
    // then pulls the fixed count down with them.
    EXPECT_EQ(grid->Rows(), 3);
    grid->setRows(1);
    EXPECT_EQ(grid->FixedRows(), 1);
    grid->setRows(0);
    EXPECT_EQ(grid->FixedRows(), 0);
    // With no rows left there is no fixed row, and the cursor row is -1.
    EXPECT_EQ(grid->Row(), -1);
}

TEST_F(FlexGridModelTest, CellsOutsideTheGridReadEmptyAndIgnoreWrites)
{
    fill(3, 3);
    // Row 3 is one past the last row of a 3-row grid and column -1 lies before the first, so none
    // of these writes may emit CellChanged.
    QSignalSpy changed(grid.get(), &FlexGrid::CellChanged);
    grid->setTextMatrix(3, 0, u"x"_s);
    grid->setTextMatrix(0, -1, u"x"_s);
    grid->setCellChecked(9, 9, Checked);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(grid->TextMatrix(-1, 0), QString());
    EXPECT_EQ(grid->CellChecked(5, 0), int(NoCheckbox));
    // ColKey of a column past the end gives an empty string rather than failing.
    EXPECT_EQ(grid->ColKey(7), QString());
}

TEST_F(FlexGridModelTest, CellChangedReportsEveryTextAndTickChangeOnce)
{
    fill(3, 3);
    QSignalSpy changed(grid.get(), &FlexGrid::CellChanged);
    grid->setTextMatrix(1, 2, u"new"_s);
    grid->setTextMatrix(1, 2, u"new"_s);          // same text: no change
    grid->setCellChecked(2, 0, Checked);
    grid->setCellBackColor(2, 1, Qt::red);        // looks are not content
    // The repeated text and the colour emit nothing, so only the first text write and the tick
    // raise the signal, each carrying (row, column).
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0], (QList<QVariant>{1, 2}));
    EXPECT_EQ(changed[1], (QList<QVariant>{2, 0}));
}

TEST_F(FlexGridModelTest, AddItemSplitsTabsAndInsertsWhereAsked)
{
    grid->setCols(3);
    // Tabs separate a row's fields; the grid starts with only its header row, so the first item
    // becomes row 1.
    grid->AddItem(u"1\tRoom A\t25"_s);
    grid->AddItem(u"2\tRoom B"_s);
    grid->AddItem(u"0\tfirst\t\textra"_s, 1);     // inserted above row 1; extra cells dropped
    EXPECT_EQ(grid->Rows(), 4);
    // Inserting at 1 pushes Room A and Room B down to rows 2 and 3; column(1) lists the three data
    // rows.
    EXPECT_EQ(column(1), (QStringList{u"first"_s, u"Room A"_s, u"Room B"_s}));
    // Room B gave only two fields, so its third cell stays empty.
    EXPECT_EQ(grid->TextMatrix(3, 2), QString());
    EXPECT_EQ(grid->TextMatrix(2, 2), u"25"_s);

    // Never into the fixed rows.
    grid->AddItem(u"top"_s, 0);
    // An index of 0 is moved to the first scrollable row, so the header stays blank and "top"
    // lands in row 1.
    EXPECT_EQ(grid->TextMatrix(0, 0), QString());
    EXPECT_EQ(grid->TextMatrix(1, 0), u"top"_s);
}

TEST_F(FlexGridModelTest, RemoveItemTakesTheRowWithEverythingItCarries)
{
    fill(5, 2);
    grid->setRowBackColor(3, Qt::yellow);
    grid->setRowData(3, 42);
    grid->setCellChecked(4, 1, Checked);
    // Removing row 2 shifts rows 3 and 4 up by one, and their colour, data and tick move with
    // them: the tick at (4,1) is then found at (3,1).
    grid->RemoveItem(2);
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(2, 0), u"3,0"_s);
    EXPECT_EQ(grid->RowBackColor(2), QColor(Qt::yellow));
    EXPECT_EQ(grid->RowData(2).toInt(), 42);
    EXPECT_EQ(grid->CellChecked(3, 1), int(Checked));

    grid->RemoveItem(0);                          // a fixed row stays
    // Row 9 is past the end, so this call, like the one for fixed row 0, leaves the count at 4.
    grid->RemoveItem(9);
    EXPECT_EQ(grid->Rows(), 4);
}

TEST_F(FlexGridModelTest, ClearChoosesWhereAndWhat)
{
    // Each case names the part cleared and the kind of thing cleared, then what must survive:
    // header text, data text, data colours (cell and row) and the tick.
    struct Case
    {
        ClearWhere where;
        ClearWhat what;
        bool headerText, dataText, dataColour, tick;
    };
    const Case cases[] = {
        {ClearEverywhere, ClearEverything, false, false, false, false},
        {ClearScrollable, ClearEverything, true, false, false, false},
        {ClearFixed, ClearEverything, false, true, true, true},
        {ClearEverywhere, ClearText, false, false, true, false},
        {ClearEverywhere, ClearFormatting, true, true, false, true},
    };
    for (const Case& c : cases) {
        // The trace prints a number built from both choices, so a failure shows which case broke.
        SCOPED_TRACE(int(c.where) * 10 + int(c.what));
        // Each pass refills the grid, so no case sees another's leftovers.
        fill(3, 2);
        grid->setCellBackColor(1, 1, Qt::green);
        grid->setRowBackColor(2, Qt::blue);
        grid->setCellChecked(2, 1, Checked);
        // Per the table, ClearText drops ticks along with texts but keeps colours, ClearFormatting
        // does the opposite, and ClearFixed leaves the data rows whole.
        grid->Clear(c.where, c.what);
        EXPECT_EQ(!grid->TextMatrix(0, 1).isEmpty(), c.headerText);
        EXPECT_EQ(!grid->TextMatrix(1, 0).isEmpty(), c.dataText);
        EXPECT_EQ(grid->CellBackColor(1, 1).isValid(), c.dataColour);
        EXPECT_EQ(grid->RowBackColor(2).isValid(), c.dataColour);
        EXPECT_EQ(grid->CellChecked(2, 1) == Checked, c.tick);
        EXPECT_EQ(grid->Rows(), 3) << "Clear empties cells, it keeps the rows";
    }
}

TEST_F(FlexGridModelTest, FindRowSearchesOneColumnFromAStartRow)
{
    grid->setCols(2);
    for (const QString& name : {u"An"_s, u"Binh"_s, u"an"_s, u"Anh"_s})
        grid->AddItem(u"x\t"_s + name);
    grid->setTextMatrix(0, 1, u"An"_s);           // the header is not searched by default
    // Rows 1 to 4 hold An, Binh, an, Anh; by default the whole text must match with case, so row 1
    // is the first hit.
    EXPECT_EQ(grid->FindRow(u"An"_s, 1), 1);
    // Starting at row 2 leaves "an" and "Anh", neither an exact cased match; the next call drops
    // case and finds "an" in row 3.
    EXPECT_EQ(grid->FindRow(u"An"_s, 1, 2), -1);
    EXPECT_EQ(grid->FindRow(u"An"_s, 1, 2, false), 3);
    // The last flag allows a part match: "nh" is in both Binh (row 2) and Anh (row 4), and the
    // topmost wins.
    EXPECT_EQ(grid->FindRow(u"nh"_s, 1, -1, true, false), 2);
    // Starting at row 0 does search the header, where (0,1) holds "An".
    EXPECT_EQ(grid->FindRow(u"An"_s, 1, 0), 0);
    // Column 5 doesn't exist in a 2-column grid, so nothing is found.
    EXPECT_EQ(grid->FindRow(u"An"_s, 5), -1);
}

TEST_F(FlexGridModelTest, SortOrdersCompareAsTheirNamesSay)
{
    struct Case
    {
        SortOrder order;
        QStringList expected;
    };
    // The input mixes numbers, a text starting with a digit, a case pair and a blank; "b" is added
    // before "B" so stability shows.
    const QStringList input{u"10"_s, u"9"_s, u"b"_s, u"B"_s, u"a"_s, u""_s, u"2x"_s};
    // Numeric sorts read "2x" as 2 and texts with no leading number as 0, so ascending gives b, B,
    // a and the blank in added order, then 2x, 9, 10; string sorts go by code point, so "10"
    // precedes "9" and "B" precedes "a".
    const Case cases[] = {
        // Generic: blanks, then numbers by value, then texts without case.
        {SortGenericAscending, {u""_s, u"9"_s, u"10"_s, u"2x"_s, u"a"_s, u"b"_s, u"B"_s}},
        {SortGenericDescending, {u"b"_s, u"B"_s, u"a"_s, u"2x"_s, u"10"_s, u"9"_s, u""_s}},
        {SortNumericAscending, {u"b"_s, u"B"_s, u"a"_s, u""_s, u"2x"_s, u"9"_s, u"10"_s}},
        {SortNumericDescending, {u"10"_s, u"9"_s, u"2x"_s, u"b"_s, u"B"_s, u"a"_s, u""_s}},
        {SortStringAscending, {u""_s, u"10"_s, u"2x"_s, u"9"_s, u"B"_s, u"a"_s, u"b"_s}},
        {SortStringDescending, {u"b"_s, u"a"_s, u"B"_s, u"9"_s, u"2x"_s, u"10"_s, u""_s}},
        {SortStringNoCaseAscending, {u""_s, u"10"_s, u"2x"_s, u"9"_s, u"a"_s, u"b"_s, u"B"_s}},
        {SortStringNoCaseDescending, {u"b"_s, u"B"_s, u"a"_s, u"9"_s, u"2x"_s, u"10"_s, u""_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        // Cutting back to one row and one column leaves only the header before each case refills
        // it.
        grid->setRows(1);
        grid->setCols(1);
        for (const QString& text : input)
            grid->AddItem(text);
        grid->Sort(c.order, 0);
        EXPECT_EQ(column(0), c.expected);
    }
}

TEST_F(FlexGridModelTest, SortOnTwoKeysIsStableAndCarriesWholeRows)
{
    // Class, name key, pupil code; the header row stays on top.
    grid->setCols(3);
    grid->setTextMatrix(0, 0, u"Tên lớp"_s);
    // Rows 1 to 5 become P1 6A lan, P2 6B an, P3 6A an, P4 6B an, P5 6A binh.
    const QStringList rows{u"6A\tlan\tP1"_s, u"6B\tan\tP2"_s, u"6A\tan\tP3"_s, u"6B\tan\tP4"_s, u"6A\tbinh\tP5"_s};
    for (const QString& row : rows)
        grid->AddItem(row);
    grid->setRowBackColor(3, Qt::cyan);           // P3
    grid->setRowHidden(5, true);                  // P5
    grid->setRowHeight(2, 600);                   // P2
    grid->setCellChecked(4, 2, Checked);          // P4
    grid->setRowData(1, u"P1 data"_s);

    // Class then name gives P3, P5, P1, P2, P4, so P3's colour moves from row 3 to 1, P5's hiding
    // to 2, P2's height to 4, P4's tick to 5 and P1's data to 3.
    grid->Sort({{0, SortStringAscending}, {1, SortStringAscending}});
    EXPECT_EQ(column(2), (QStringList{u"P3"_s, u"P5"_s, u"P1"_s, u"P2"_s, u"P4"_s}));
    EXPECT_EQ(grid->TextMatrix(0, 0), u"Tên lớp"_s);
    EXPECT_EQ(grid->RowBackColor(1), QColor(Qt::cyan));
    EXPECT_TRUE(grid->RowHidden(2));
    EXPECT_TRUE(grid->isRowHidden(2)) << "the view hides the row that moved";
    EXPECT_FALSE(grid->isRowHidden(5));
    EXPECT_EQ(grid->RowHeight(4), 600);
    // 600 twips at 15 twips per pixel is the 40-pixel view row.
    EXPECT_EQ(grid->rowHeight(4), 40);
    EXPECT_EQ(grid->CellChecked(5, 2), int(Checked));
    EXPECT_EQ(grid->RowData(3).toString(), u"P1 data"_s);

    // Equal keys keep their order: P2 stays before P4 when sorted by class only.
    grid->Sort(SortStringDescending, 0);
    // Descending by class puts the 6B rows first in the order they already had, then the 6A rows
    // in theirs.
    EXPECT_EQ(column(2), (QStringList{u"P2"_s, u"P4"_s, u"P3"_s, u"P5"_s, u"P1"_s}));
}

TEST_F(FlexGridModelTest, SortFollowsTheSelectedColumnRangeAndKeepsTheSelection)
{
    // One row of three columns is only the header, so the added rows are 1 to 3.
    fill(1, 3);
    grid->setSelectionMode(SelectListBox);
    for (const QString& row : {u"1\tC\tz"_s, u"2\tA\ty"_s, u"3\tB\tx"_s})
        grid->AddItem(row);
    grid->Select(1, 1, 3, 1);                     // column 1 marked from row 1 down
    grid->setIsSelected(2, false);
    grid->setIsSelected(3, false);                // only the "C" row stays selected
    // Setting the sort property sorts by the selected column, here column 1, without a column
    // argument.
    grid->setSort(SortStringAscending);
    EXPECT_EQ(column(1), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The "C" row ends up in row 3 and is still the only selected row.
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3}) << "the selection moves with its row";
}

TEST_F(FlexGridModelTest, MergedRangesJoinEqualNeighboursWhereAllowed)
{
    // Two header rows as the search result has them, classes down column 1.
    grid->setCols(5);
    grid->setRows(7);
    // Two fixed rows and one fixed column; every column may merge down, and rows 0 and 2 may merge
    // across.
    grid->setFixedRows(2);
    grid->setFixedCols(1);
    const QStringList header0{u"STT"_s, u"Lớp"_s, u"MÔN"_s, u"MÔN"_s, u"Tổng"_s};
    const QStringList header1{u"STT"_s, u"Lớp"_s, u"Toán"_s, u"Văn"_s, u"Tổng"_s};
    for (int c = 0; c < 5; ++c) {
        grid->setTextMatrix(0, c, header0[c]);
        grid->setTextMatrix(1, c, header1[c]);
        grid->setMergeCol(c, true);
    }
    grid->setMergeRow(0, true);
    // Class texts for rows 2 to 6: the blank in row 4 separates the 6A pair from the 6B pair.
    const QStringList classes{u"6A"_s, u"6A"_s, u""_s, u"6B"_s, u"6B"_s};
    for (int r = 2; r < 7; ++r) {
        grid->setTextMatrix(r, 0, QString::number(r - 1));
        grid->setTextMatrix(r, 1, classes[r - 2]);
        // Column 2 holds "8" in every data row, and row 2 also has "8" in column 3.
        grid->setTextMatrix(r, 2, u"8"_s);
    }
    grid->setTextMatrix(2, 3, u"8"_s);
    grid->setMergeRow(2, true);

    // CellRange reads top row, left column, bottom row, right column, as the header expectations
    // below show.
    EXPECT_EQ(grid->MergedRange(3, 1), (CellRange{3, 1, 3, 1})) << "no merging until asked";

    grid->setMergeCells(MergeFree);
    EXPECT_EQ(grid->MergedRange(0, 2), (CellRange{0, 2, 0, 3})) << "MÔN across the subjects";
    // Row 1 may not merge across, and each caption differs from the "MÔN" above it.
    EXPECT_EQ(grid->MergedRange(1, 2), (CellRange{1, 2, 1, 2})) << "subject captions stand alone";
    EXPECT_EQ(grid->MergedRange(1, 0), (CellRange{0, 0, 1, 0})) << "STT over both header rows";
    EXPECT_EQ(grid->MergedRange(0, 4), (CellRange{0, 4, 1, 4}));
    EXPECT_EQ(grid->MergedRange(1, 1), (CellRange{0, 1, 1, 1}));
    EXPECT_EQ(grid->MergedRange(2, 1), (CellRange{2, 1, 3, 1})) << "6A twice; headers and data never merge";
    EXPECT_EQ(grid->MergedRange(4, 1), (CellRange{4, 1, 4, 1})) << "blank cells stay apart";
    // Rows 5 and 6 both hold 6B.
    EXPECT_EQ(grid->MergedRange(6, 1), (CellRange{5, 1, 6, 1}));
    EXPECT_EQ(grid->MergedRange(2, 2), (CellRange{2, 2, 2, 3})) << "row 2 merges across first";
    EXPECT_EQ(grid->MergedRange(3, 2), (CellRange{3, 2, 6, 2})) << "so column 2 merges below it only";

    grid->setRowHidden(6, true);
    // With row 6 hidden, the 6B run ends at row 5.
    EXPECT_EQ(grid->MergedRange(5, 1), (CellRange{5, 1, 5, 1})) << "hidden rows break a run";

    // MergeFixedOnly keeps the header merges and stops merging among data rows, so the 6A pair
    // splits.
    grid->setMergeCells(MergeFixedOnly);
    EXPECT_EQ(grid->MergedRange(0, 2), (CellRange{0, 2, 0, 3}));
    EXPECT_EQ(grid->MergedRange(2, 1), (CellRange{2, 1, 2, 1}));
}

TEST_F(FlexGridModelTest, ManyRowsAndColumnsFillAndSort)
{
    // The size of the largest windows' grids: 5,000 candidates by 20 columns.
    // (Qt's model tester re-reads the model on every change; the other tests
    // have let it check the same operations on small grids.)
    tester.reset();
    grid->setCols(20);
    grid->setRows(5001);
    // Redraw is off during the 100,000 writes and back on before sorting.
    grid->setRedraw(false);
    // Values are (r × 7919 + c) mod 5003, lying between 0 and 5002 in no order; row 1, column 0
    // gives 7919 − 5003 = 2916.
    for (int r = 1; r <= 5000; ++r)
        for (int c = 0; c < 20; ++c)
            grid->setTextMatrix(r, c, QString::number((r * 7919 + c) % 5003));
    grid->setRedraw(true);
    grid->Sort(SortNumericAscending, 0);
    const QStringList sorted = column(0);
    ASSERT_EQ(sorted.size(), 5000);
    // Each value must be at most the next one, compared as numbers.
    for (int i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].toInt(), sorted[i].toInt());
    const QString last = grid->TextMatrix(5000, 19);
    grid->setCols(21);
    // Adding a 21st column leaves the existing texts in place.
    EXPECT_EQ(grid->TextMatrix(5000, 19), last);
    grid->setRows(1);
    // One row keeps only the header and drops all 5,000 data rows.
    EXPECT_EQ(grid->Rows(), 1);
}

} // namespace
