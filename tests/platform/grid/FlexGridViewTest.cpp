// The grid on screen: fixed rows and columns, sizes in twips, hidden rows and
// columns, selection, cursor events, scrolling, clicks on fixed cells and
// what the cells look like.
#include "GridTestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

// Tests use the fixture's grid; backgroundOf is the one helper added here.
class FlexGridViewTest : public gridtest::GridFixture
{
protected:
    // The colour of a cell in its margin, where no text reaches.
    QColor backgroundOf(int row, int col)
    {
        // visualRect is in viewport coordinates, matching the grabbed viewport image, so the cell
        // must be in view.
        const QRect rect = grid->visualRect(grid->model()->index(row, col));
        const QImage image = grid->viewport()->grab().toImage();
        // One pixel inside the left edge, at the cell's vertical centre.
        return image.pixelColor(rect.left() + 1, rect.center().y());
    }
};

TEST_F(FlexGridViewTest, FixedRowsAndColumnsStayOutOfTheScrollingCells)
{
    // Six rows and four columns, two of the rows and one of the columns fixed.
    fill(6, 4, 2, 1);
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE(grid->isRowHidden(r)) << "row " << r << " is drawn in the top header";
    // The view hides the fixed rows and column from its own cells; the headers draw them instead.
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_FALSE(grid->isRowHidden(2));
    // The top header is as tall as the two fixed rows together, and the left header as wide as one
    // column.
    EXPECT_EQ(grid->horizontalHeader()->height(), 2 * grid->rowHeight(2));
    EXPECT_EQ(grid->verticalHeader()->width(), grid->columnWidth(1));
    EXPECT_EQ(grid->Row(), 2) << "the cursor starts on the first scrollable cell";
    EXPECT_EQ(grid->Col(), 1);

    // The keyboard cannot walk into them.
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    // Up and Left from (2,1) would enter fixed cells, so the cursor stays.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);

    // Code can: the cursor may stand on a header cell.
    grid->setRow(0);
    EXPECT_EQ(grid->Row(), 0);

    grid->setFixedRows(0);
    grid->setFixedCols(0);
    // With nothing fixed, row 0 is an ordinary cell again and both headers are hidden.
    EXPECT_FALSE(grid->isRowHidden(0));
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->verticalHeader()->isHidden());
}

TEST_F(FlexGridViewTest, WidthsAndHeightsAreKeptInTwips)
{
    fill(4, 4, 1, 1);
    // 960 twips is 64 pixels at 15 twips per pixel.
    EXPECT_EQ(grid->ColWidth(2), 960) << "default width";
    grid->setColWidth(2, 1500);
    grid->setColWidth(3, 0);
    grid->setColWidth(0, 550);
    EXPECT_EQ(grid->ColWidth(2), 1500);
    // 1500 / 15 = 100 pixels; 550 / 15 ≈ 36.7, shown as 37.
    EXPECT_EQ(grid->columnWidth(2), 100);
    EXPECT_EQ(grid->columnWidth(3), 0);
    EXPECT_EQ(grid->verticalHeader()->width(), 37) << "the fixed column's width";

    // A column of no width is passed over like a hidden one, yet not hidden.
    grid->setCol(2);
    key(Qt::Key_Right);
    // Column 3 is the last and has no width, so Right from column 2 finds nothing to move to.
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_FALSE(grid->ColHidden(3));

    // A border the user drags, where the grid allows it, is remembered in twips.
    QHeaderView* top = grid->horizontalHeader();
    const auto drag = [&] {
        // The border is the last pixel of section 1, dragged 16 pixels to the right.
        const int border = top->sectionViewportPosition(1) + top->sectionSize(1) - 1;
        QTest::mousePress(top->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border, 5));
        QTest::mouseMove(top->viewport(), QPoint(border + 16, 5));
        QTest::mouseRelease(top->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 16, 5));
    };
    drag();
    EXPECT_EQ(grid->ColWidth(1), 960) << "widths are fixed unless allowed";
    grid->setAllowUserResizing(true);
    drag();
    // 64 + 16 = 80 pixels, kept as 80 × 15 = 1200 twips.
    EXPECT_EQ(grid->columnWidth(1), 80);
    EXPECT_EQ(grid->ColWidth(1), 1200);
    grid->setColWidth(1, -1);
    // A width of -1 returns the column to its default 64 pixels.
    EXPECT_EQ(grid->columnWidth(1), 64);

    // Heights: the header row twice its default, data rows one and a half.
    const int standard = grid->RowHeight(1);
    // Row heights use the same 15 twips per pixel.
    EXPECT_EQ(standard, 15 * grid->rowHeight(1));
    grid->setRowHeight(0, grid->RowHeight(0) * 2);
    // Tripling and adding 1 before halving rounds one and a half times up; 285 twips would give
    // 428.
    grid->setRowHeight(2, (grid->RowHeight(2) * 3 + 1) / 2);
    EXPECT_EQ(grid->RowHeight(0), 2 * standard);
    EXPECT_EQ(grid->horizontalHeader()->height(), 2 * grid->rowHeight(1));
    EXPECT_EQ(grid->rowHeight(2), twipsToPixels((standard * 3 + 1) / 2));
}

TEST_F(FlexGridViewTest, AFontChangeResizesDefaultRowsButNotSetOnes)
{
    fill(3, 2);
    grid->setRowHeight(2, 600);
    // Row 1 keeps the default height; row 2 was set to 600 twips, 40 pixels.
    const int before = grid->rowHeight(1);
    grid->setFontName(u"DejaVu Sans"_s);
    grid->setFontSize(20);
    EXPECT_EQ(grid->FontSize(), 20);
    EXPECT_GT(grid->rowHeight(1), before);
    // A default row's twips height keeps following its new pixel height.
    EXPECT_EQ(grid->RowHeight(1), 15 * grid->rowHeight(1));
    EXPECT_EQ(grid->rowHeight(2), 40);
    // With one fixed row, the header is one default row high.
    EXPECT_EQ(grid->horizontalHeader()->height(), grid->rowHeight(1));
}

TEST_F(FlexGridViewTest, HiddenRowsAndColumnsKeepTheirTextsAndAreSkipped)
{
    fill(6, 4, 1, 1);
    grid->setRowHidden(2, true);
    grid->setColHidden(2, true);
    EXPECT_TRUE(grid->RowHidden(2));
    EXPECT_TRUE(grid->isRowHidden(2));
    EXPECT_TRUE(grid->isColumnHidden(2));
    // Hiding changes only the view; the texts stay.
    EXPECT_EQ(grid->TextMatrix(2, 2), u"2,2"_s);

    grid->setRow(1);
    grid->setCol(1);
    key(Qt::Key_Down);
    // Down from row 1 steps over hidden row 2 to 3, and Right from column 1 over hidden column 2
    // to 3.
    EXPECT_EQ(grid->Row(), 3);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);

    // A hidden column can still be made current by code (to leave a cell).
    grid->setCol(2);
    EXPECT_EQ(grid->Col(), 2);

    // A hidden fixed column narrows the left header.
    grid->setCols(5);
    grid->setFixedCols(2);
    const int both = grid->verticalHeader()->width();
    grid->setColHidden(1, true);
    // Hiding fixed column 1 narrows the left header by one column width, taken here from column 3.
    EXPECT_EQ(grid->verticalHeader()->width(), both - grid->columnWidth(3));

    grid->setRowHidden(2, false);
    // Unhiding a row shows it in the view again.
    EXPECT_FALSE(grid->isRowHidden(2));
}

TEST_F(FlexGridViewTest, ColumnKeysAreFoundWithoutRegardToCase)
{
    grid->setCols(4);
    const QStringList keys{u"stt"_s, u"hoten"_s, u"ngaysinh"_s, u"mhs"_s};
    for (int c = 0; c < 4; ++c)
        grid->setColKey(c, keys[c]);
    // The lookup ignores case, so "MHS" finds "mhs"; a key no column has gives -1.
    EXPECT_EQ(grid->ColIndex(u"ngaysinh"_s), 2);
    EXPECT_EQ(grid->ColIndex(u"MHS"_s), 3);
    EXPECT_EQ(grid->ColIndex(u"gioitinh"_s), -1);
    EXPECT_EQ(grid->ColKey(1), u"hoten"_s);
}

TEST_F(FlexGridViewTest, ListBoxSelectionTakesClicksWithCtrlAndShift)
{
    fill(8, 3);
    grid->setSelectionMode(SelectListBox);
    EXPECT_EQ(grid->SelectedRows(), 0) << "nothing is selected until the user picks";

    // A plain click selects only its row; Ctrl adds rows one at a time.
    click(2, 1);
    click(4, 0, Qt::ControlModifier);
    click(6, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{2, 4, 6}));
    EXPECT_TRUE(grid->IsSelected(4));
    EXPECT_FALSE(grid->IsSelected(3));
    // SelectedRow counts from 0 through the selected rows in order: index 2 is row 6, and index 3
    // is past the end, so -1.
    EXPECT_EQ(grid->SelectedRow(2), 6);
    EXPECT_EQ(grid->SelectedRow(3), -1);

    // Ctrl on a selected row drops it.
    click(4, 1, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{2, 6}));

    click(3, 1);
    // Shift extends from the plain click at row 3 to row 5; the cursor goes to 5 and RowSel keeps
    // 3 as the other end.
    click(5, 1, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->RowSel(), 3);

    // Moving the cursor by code leaves a list-box selection alone.
    grid->setCol(0);
    grid->setRow(7);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{3, 4, 5}));

    // A right click neither moves the cursor nor drops the selection.
    QSignalSpy down(grid.get(), &FlexGrid::MouseDown);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, cellCenter(4, 2));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    // MouseRow and MouseCol record the right-clicked cell while the cursor stays at row 7.
    EXPECT_EQ(grid->MouseRow(), 4);
    EXPECT_EQ(grid->MouseCol(), 2);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(grid->Row(), 7);

    // setIsSelected adds or drops single rows; the call for header row 0 has no effect.
    grid->setIsSelected(7, true);
    grid->setIsSelected(3, false);
    grid->setIsSelected(0, true);                 // header rows are never selected
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{4, 5, 7}));
}

TEST_F(FlexGridViewTest, RowSelectionFollowsTheCursor)
{
    fill(6, 3);
    grid->setSelectionMode(SelectByRow);
    // By-row mode selects the cursor's row at once, row 1 here.
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{1});
    grid->setRow(4);
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{4});
    // Shift+Down extends the selection from row 4 to 5.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{4, 5}));

    // Select marks a range and puts the cursor at its first corner.
    grid->Select(3, 1, 1, 2);
    // The corners may come in either order: rows 3 and 1 select 1 to 3, with the cursor at (3,1)
    // and RowSel, ColSel at (1,2).
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->RowSel(), 1);
    EXPECT_EQ(grid->ColSel(), 2);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{1, 2, 3}));

    grid->setSelectionMode(SelectFree);
    // Free mode selects cell by cell, rows 2–3 by columns 0–1, so (3,2) beside the range stays
    // out.
    grid->Select(2, 0, 3, 1);
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->model()->index(3, 1)));
    EXPECT_FALSE(grid->selectionModel()->isSelected(grid->model()->index(3, 2)));
}

TEST_F(FlexGridViewTest, CursorMovesRaiseLeaveBeforeAndEnterAfter)
{
    fill(5, 3);
    QStringList events;
    // Read inside the handlers, Row and Col give the old cell during LeaveCell and the new one
    // during EnterCell.
    QObject::connect(grid.get(), &FlexGrid::LeaveCell, [&] { events << u"leave %1,%2"_s.arg(grid->Row()).arg(grid->Col()); });
    QObject::connect(grid.get(), &FlexGrid::EnterCell, [&] { events << u"enter %1,%2"_s.arg(grid->Row()).arg(grid->Col()); });
    QObject::connect(grid.get(), &FlexGrid::RowColChange, [&] { events << u"change"_s; });

    grid->setRow(3);
    // The cursor starts at (1,0); moving to row 3 raises leave, enter, then RowColChange.
    EXPECT_EQ(events, (QStringList{u"leave 1,0"_s, u"enter 3,0"_s, u"change"_s}));
    events.clear();
    key(Qt::Key_Right);
    EXPECT_EQ(events, (QStringList{u"leave 3,0"_s, u"enter 3,1"_s, u"change"_s}));
    events.clear();
    click(2, 2);
    EXPECT_EQ(events, (QStringList{u"leave 3,1"_s, u"enter 2,2"_s, u"change"_s}));
    events.clear();
    grid->setRow(2);
    EXPECT_TRUE(events.isEmpty()) << "staying put is no move";

    // A window may refuse a move.
    QObject::connect(grid.get(), &FlexGrid::BeforeRowColChange, [](int, int, int newRow, int, bool& cancel) {
        cancel = newRow == 4;
    });
    grid->setRow(4);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // From row 2, setRow(4) is refused, the first Down reaches row 3 and raises the one change,
    // and the second Down is refused.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(events.count(u"change"_s), 1);
}

TEST_F(FlexGridViewTest, AWindowMayPutTheCursorBackWhenItMoves)
{
    // The pupil picker keeps the cursor on its tick column whatever is clicked.
    fill(6, 3);
    // Column 0 shows ticks; after every move the handler makes the grid editable by keyboard and
    // mouse and puts the cursor back in column 0.
    grid->setColCheckBox(0, true);
    grid->setSelectionMode(SelectListBox);
    QObject::connect(grid.get(), &FlexGrid::RowColChange, [&] {
        grid->setEditable(EditKbdMouse);
        if (grid->Col() != 0)
            grid->setCol(0);
    });
    // The click on (3,2) ends at (3,0) after the handler moves it, and row 3 is selected.
    click(3, 2);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3});
    click(5, 1, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowList(), (QList<int>{3, 5}));
    EXPECT_EQ(grid->Col(), 0);
    click(4, 0);
    // Clicking the tick column ticks (4,0); row 3 stays unticked because its click landed on
    // column 2.
    EXPECT_EQ(grid->CellChecked(4, 0), int(Checked));
    EXPECT_EQ(grid->CellChecked(3, 0), int(Unchecked));
}

TEST_F(FlexGridViewTest, RemovingTheCurrentRowMovesTheCursorToAScrollableRow)
{
    fill(3, 2);
    grid->setRow(1);
    grid->RemoveItem(1);
    // Removing the current row moves row 2 up into it, so the cursor stays at row 1.
    EXPECT_EQ(grid->Row(), 1);
    grid->RemoveItem(1);
    EXPECT_EQ(grid->Row(), 0) << "only the header is left";
    grid->AddItem(u"new"_s);
    EXPECT_EQ(grid->Row(), 1) << "a new data row takes the cursor back";
}

TEST_F(FlexGridViewTest, TopRowLeftColAndShowCellScroll)
{
    grid->setCols(30);
    grid->setRows(200);
    grid->setFixedCols(1);
    // Processing events lets the view lay out, so it has a viewport size to scroll in.
    QApplication::processEvents();
    grid->setTopRow(50);
    EXPECT_EQ(grid->TopRow(), 50);
    // More than five rows are in view below row 50.
    EXPECT_GT(grid->BottomRow(), 55);
    grid->ShowCell(150, 3);
    EXPECT_LE(grid->TopRow(), 150);
    // ShowCell scrolls until row 150 lies between the top and bottom rows in view.
    EXPECT_GE(grid->BottomRow(), 150);

    grid->setRowHidden(20, true);
    grid->setTopRow(30);
    // With row 20 hidden, setTopRow still lands exactly on row 30, and later on row 1.
    EXPECT_EQ(grid->TopRow(), 30);
    grid->setTopRow(1);
    EXPECT_EQ(grid->TopRow(), 1);

    grid->setLeftCol(10);
    EXPECT_EQ(grid->LeftCol(), 10);
    grid->setLeftCol(1);
    // Column 0 is fixed, so 1 is the first scrollable column.
    EXPECT_EQ(grid->LeftCol(), 1);

    // Moving the cursor brings its cell into view.
    grid->setRow(180);
    EXPECT_GE(grid->BottomRow(), 180);
}

TEST_F(FlexGridViewTest, ClicksOnFixedCellsReportTheCellUnderTheMouse)
{
    fill(5, 4, 1, 1);
    grid->setSelectionMode(SelectByRow);
    QSignalSpy clicks(grid.get(), &FlexGrid::Click);
    QSignalSpy doubles(grid.get(), &FlexGrid::DblClick);
    QHeaderView* top = grid->horizontalHeader();
    QHeaderView* left = grid->verticalHeader();

    // Five pixels into the header section of column 2.
    const QPoint headerOfColumn2(top->sectionViewportPosition(2) + 5, 5);
    QTest::mouseClick(top->viewport(), Qt::LeftButton, Qt::NoModifier, headerOfColumn2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid->MouseRow(), 0);
    EXPECT_EQ(grid->MouseCol(), 2);
    EXPECT_EQ(grid->Row(), 1) << "a header click leaves the cursor";

    QTest::mouseDClick(top->viewport(), Qt::LeftButton, Qt::NoModifier, headerOfColumn2);
    EXPECT_EQ(doubles.count(), 1);
    // The double click raises DblClick and again reports header row 0.
    EXPECT_EQ(grid->MouseRow(), 0);

    // The fixed cell of a row picks the row, as a row header does.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, left->sectionViewportPosition(3) + 3));
    EXPECT_EQ(grid->MouseRow(), 3);
    EXPECT_EQ(grid->MouseCol(), 0);
    // The row header click moves the cursor to row 3, and by-row mode selects it.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3});

    // The corner is the cell of both.
    grid->setColWidth(0, 900);
    QApplication::processEvents();
    QWidget* corner = nullptr;
    // The corner is found among the grid's children by its class name.
    for (QWidget* child : grid->findChildren<QWidget*>())
        if (child->inherits("grid::FlexGridCorner"))
            corner = child;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->width(), 60);
    QTest::mouseClick(corner, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(grid->MouseRow(), 0);
    EXPECT_EQ(grid->MouseCol(), 0);
}

TEST_F(FlexGridViewTest, RowAndCellColoursShowAndSelectionHidesThemOnlyWhenHighlighted)
{
    fill(5, 3);
    grid->setSelectionMode(SelectByRow);
    // HighlightNever lets a selected row keep its own colours.
    grid->setHighLight(HighlightNever);
    grid->setRowBackColor(2, QColor(192, 255, 192));
    grid->setCellBackColor(2, 2, QColor(255, 192, 192));
    grid->setRowBackColor(1, QColor(0, 0, 192));
    QApplication::processEvents();
    EXPECT_EQ(backgroundOf(2, 0), QColor(192, 255, 192));
    EXPECT_EQ(backgroundOf(2, 2), QColor(255, 192, 192)) << "the cell's own colour wins";
    EXPECT_EQ(backgroundOf(1, 1), QColor(0, 0, 192)) << "row 1 is selected but not highlighted";

    grid->setHighLight(HighlightAlways);
    // With HighlightAlways, the selection colour covers row 1.
    grid->setBackColorSel(QColor(255, 192, 0));
    QApplication::processEvents();
    EXPECT_EQ(backgroundOf(1, 1), QColor(255, 192, 0));

    grid->setRowBackColor(2, QColor());
    QApplication::processEvents();
    EXPECT_EQ(backgroundOf(2, 0), grid->BackColor()) << "an invalid colour restores the normal look";
}

TEST_F(FlexGridViewTest, MergedCellsOfTheScrollingPartBecomeSpans)
{
    grid->setCols(3);
    // Rows 1 to 4 hold 6A, 6A, 6A, 6B in column 1.
    for (const QString& row : {u"1\t6A\tAn"_s, u"2\t6A\tBinh"_s, u"3\t6A\tChi"_s, u"4\t6B\tDung"_s})
        grid->AddItem(row);
    grid->setMergeCol(1, true);
    grid->setMergeCells(MergeFree);
    QApplication::processEvents();
    // Merges in the scrolling part become view spans: rows 1–3 form one span of 3 in column 1, and
    // column 2 may not merge.
    EXPECT_EQ(grid->rowSpan(1, 1), 3);
    EXPECT_EQ(grid->rowSpan(4, 1), 1);
    EXPECT_EQ(grid->rowSpan(1, 2), 1);

    // Spans follow the texts: a sort by name breaks the block up.
    grid->Sort(SortStringDescending, 2);
    QApplication::processEvents();
    EXPECT_EQ(grid->rowSpan(1, 1), 1);
    EXPECT_EQ(grid->rowSpan(2, 1), 3);

    grid->setMergeCol(1, false);
    QApplication::processEvents();
    // Turning off merging for the column removes its span.
    EXPECT_EQ(grid->rowSpan(2, 1), 1);
}

TEST_F(FlexGridViewTest, CellLooksAreReadBack)
{
    fill(3, 3);
    grid->setColAlignment(1, AlignCenterCenter);
    // The fixed alignment covers column 2's header cell, as CellAlignment(0,2) shows.
    grid->setFixedAlignment(2, AlignCenterCenter);
    grid->setCellAlignment(2, 1, AlignRightCenter);
    grid->setRowFontBold(1, true);
    // Row 1 is bold except cell (1,2).
    grid->setCellFontBold(1, 2, false);
    grid->setCellFontName(0, 0, u"Kalvoro Sans Serif"_s);
    grid->setCellFontSize(0, 0, 9.4);
    // colorFromBgr puts blue in the high byte, so 0x800000 is blue 128, as the check below
    // expects.
    grid->setCellForeColor(0, 0, colorFromBgr(0x800000));
    grid->setTextMatrix(2, 0, u"12.5"_s);
    grid->setTextMatrix(1, 2, u"An"_s);

    EXPECT_EQ(grid->CellAlignment(1, 1), int(AlignCenterCenter));
    EXPECT_EQ(grid->CellAlignment(2, 1), int(AlignRightCenter));
    EXPECT_EQ(grid->CellAlignment(0, 2), int(AlignCenterCenter)) << "header cells take the fixed alignment";
    EXPECT_EQ(grid->CellAlignment(1, 2), int(AlignLeftCenter)) << "general: text to the left";
    EXPECT_EQ(grid->CellAlignment(2, 0), int(AlignRightCenter)) << "general: numbers to the right";
    EXPECT_TRUE(grid->CellFontBold(1, 0));
    EXPECT_FALSE(grid->CellFontBold(1, 2));
    EXPECT_EQ(grid->CellFontName(0, 0), u"Kalvoro Sans Serif"_s);
    EXPECT_EQ(grid->CellFontName(0, 1), grid->FontName());
    EXPECT_DOUBLE_EQ(grid->CellFontSize(0, 0), 9.4);
    EXPECT_EQ(grid->CellForeColor(0, 0), QColor(0, 0, 128));
    // The generic Cell accessor reads the bold that (1,1) takes from row 1, and the model hands it
    // to the view as a bold font under Qt::FontRole.
    EXPECT_EQ(grid->Cell(PropFontBold, 1, 1).toBool(), true);
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 1), Qt::FontRole).value<QFont>().bold(), true);

    // setCell covers rows 1–2 and columns 0–2 here, so (2,2) turns yellow.
    grid->setCell(PropBackColor, 1, 0, 2, 2, QColor(Qt::yellow));
    EXPECT_EQ(grid->CellBackColor(2, 2), QColor(Qt::yellow));
    // This range is rows 1–2 by columns 1–2, so (2,0) keeps "12.5".
    grid->setCell(PropText, 1, 1, 2, 2, u"x"_s);
    EXPECT_EQ(grid->TextMatrix(2, 2), u"x"_s);
    EXPECT_EQ(grid->TextMatrix(2, 0), u"12.5"_s);

    grid->setColFormat(0, u"0.00"_s);
    // ColFormat changes only the shown text: 12.5 shows with two decimals, while TextMatrix still
    // returns the stored text.
    EXPECT_EQ(grid->TextDisplay(2, 0), u"12.50"_s);
    EXPECT_EQ(grid->TextMatrix(2, 0), u"12.5"_s);
    EXPECT_EQ(grid->TextDisplay(0, 0), u"H0"_s) << "header texts are shown as they are";

    // Painting everything, headers with merged cells included, goes through.
    grid->setMergeRow(0, true);
    grid->setMergeCells(MergeFixedOnly);
    grid->setTextMatrix(0, 1, u"H0"_s);
    // A non-null grab means the whole widget painted, merged header cells included.
    EXPECT_FALSE(grid->grab().isNull());
}

TEST_F(FlexGridViewTest, ATextWiderThanItsCellEndsInAnEllipsis)
{
    fill(3, 3);
    // 900 twips is 60 pixels, and the assert makes sure the text is wider than that.
    grid->setColWidth(1, 900);
    const QString text = u"Khối 10, 11 và 12 của toàn trường"_s;
    const QFontMetrics metrics(grid->font());
    ASSERT_GT(metrics.horizontalAdvance(text), grid->columnWidth(1));

    // What the cell (row, 1) shows with `shown` in it.
    const auto look = [&](int row, const QString& shown) {
        // look writes the text, lets the grid repaint and grabs the cell's area: from the top
        // header for fixed rows, from the viewport otherwise.
        grid->setTextMatrix(row, 1, shown);
        QApplication::processEvents();
        if (row < grid->FixedRows()) {
            QHeaderView* top = grid->horizontalHeader();
            return top->viewport()->grab(QRect(top->sectionViewportPosition(1), 0, top->sectionSize(1), top->height()))
                .toImage();
        }
        return grid->viewport()->grab(grid->visualRect(grid->model()->index(row, 1))).toImage();
    };
    // The cell looks as it does with a beginning of the text and "…" in
    // sight, short of the cell's edge.
    const auto endsInAnEllipsis = [&](int row) {
        const QImage cut = look(row, text);
        QString tried;
        // Tries each elided form from two pixels short of the column width downward, skipping
        // widths that give a string already tried; a pixel match means the cell drew that form.
        for (int width = grid->columnWidth(1) - 2; width > 0; --width) {
            const QString shorter = metrics.elidedText(text, Qt::ElideRight, width);
            if (shorter == tried)
                continue;
            tried = shorter;
            if (look(row, shorter) == cut)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(endsInAnEllipsis(2)) << "a scrolling cell";
    EXPECT_TRUE(endsInAnEllipsis(0)) << "a header cell";

    // A centred text that fits between the grid lines, though not between
    // the margins, is drawn whole.
    const QString caption = u"Mã kỳ thi"_s;
    const int captionWidth = metrics.horizontalAdvance(caption);
    grid->setFixedAlignment(1, AlignCenterCenter);
    // The column is the caption's width plus 4 pixels, given in twips; the caption then fits
    // between the lines but not the margins, and must not look like its elided form.
    grid->setColWidth(1, (captionWidth + 4) * 15);
    EXPECT_NE(look(0, caption), look(0, metrics.elidedText(caption, Qt::ElideRight, captionWidth - 1)));
}

// A header caption a little wider than its column is drawn smaller, whole,
// where the same text in a scrolling cell is cut.
TEST_F(FlexGridViewTest, AHeaderCaptionALittleTooWideIsDrawnSmallerNotCut)
{
    fill(3, 3);
    const QString caption = u"Giới tính"_s;
    const QFontMetrics metrics(grid->font());
    grid->setFixedAlignment(1, AlignCenterCenter);
    grid->setColAlignment(1, AlignCenterCenter);
    // The column is 85% of the caption's pixel width, in twips; a 60-pixel caption gives 51
    // pixels, 765 twips.
    grid->setColWidth(1, metrics.horizontalAdvance(caption) * 85 / 100 * 15);
    const auto look = [&](int row, const QString& shown) {
        grid->setTextMatrix(row, 1, shown);
        QApplication::processEvents();
        if (row < grid->FixedRows()) {
            QHeaderView* top = grid->horizontalHeader();
            return top->viewport()->grab(QRect(top->sectionViewportPosition(1), 0, top->sectionSize(1), top->height()))
                .toImage();
        }
        return grid->viewport()->grab(grid->visualRect(grid->model()->index(row, 1))).toImage();
    };
    // Elided to two pixels under the column width, the caption must really lose some text.
    const QString cut = metrics.elidedText(caption, Qt::ElideRight, grid->columnWidth(1) - 2);
    ASSERT_NE(cut, caption);
    EXPECT_NE(look(0, caption), look(0, cut)) << "the header";
    // The header must draw something other than the cut text, while the scrolling cell draws
    // exactly the cut text.
    EXPECT_EQ(look(2, caption), look(2, cut)) << "a scrolling cell";
}

TEST_F(FlexGridViewTest, ClientSizeIsInTwipsInsideTheScrollBars)
{
    fill(3, 2);
    // ClientWidth is the viewport width in twips; ClientHeight adds the top header's height to the
    // viewport's.
    EXPECT_EQ(grid->ClientWidth(), 15 * grid->viewport()->width());
    EXPECT_EQ(grid->ClientHeight(), 15 * (grid->viewport()->height() + grid->horizontalHeader()->height()));
    // The viewport is narrower than the widget, so the client width falls short of the widget's
    // width.
    EXPECT_LT(grid->ClientWidth(), 15 * grid->width());
}

} // namespace
