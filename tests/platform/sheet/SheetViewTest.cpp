/*
 * Checks that SheetView shows a Sheet through a model that cannot be edited, with lettered column
 * headers and numbered row headers, and that its selection is always one rectangle. The first test
 * reads the model directly. The second sets the range in code and then by mouse clicks.
 */
#include "platform/sheet/SheetView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using sheet::Sheet;
using sheet::SheetCell;
using sheet::SheetModel;
using sheet::SheetView;

namespace {

// Row 3 gets no cell, so the test can check that an empty cell shows as an empty string.
Sheet sample()
{
    Sheet s(u"DanhSach"_s, 4, 3);
    s.setCell(0, 0, SheetCell::fromText(u"Họ và tên"_s));
    s.setCell(1, 1, SheetCell::fromDate(QDate(2000, 5, 13)));
    s.setCell(2, 2, SheetCell::fromNumber(7.5));
    return s;
}

} // namespace

TEST(SheetView, ShowsTheSheetReadOnly)
{
    SheetView view;
    view.setSheet(sample());
    QAbstractItemModel* m = view.model();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), u"13/05/2000"_s);
    EXPECT_EQ(m->data(m->index(3, 0)).toString(), QString());
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), u"C"_s);
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), u"1"_s);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Column names run past Z into two letters: index 26 is AA, and 255 is IV.
    EXPECT_EQ(SheetModel::columnName(25), u"Z"_s);
    EXPECT_EQ(SheetModel::columnName(26), u"AA"_s);
    EXPECT_EQ(SheetModel::columnName(255), u"IV"_s);
}

TEST(SheetView, SelectionIsOneRectangle)
{
    SheetView view;
    view.setSheet(sample());
    // The view is sized and shown so that visualRect gives points a click can land on.
    view.resize(400, 300);
    view.show();
    EXPECT_TRUE(view.selectedRange().isNull());

    view.selectRange(1, 0, 2, 1);
    // The rectangle's points are (column, row): rows 1 to 2 and columns 0 to 1 give (0,1) to
    // (1,2).
    EXPECT_EQ(view.selectedRange(), QRect(QPoint(0, 1), QPoint(1, 2)));

    // a shift-click extends the range from the current cell to a rectangle
    view.setCurrentIndex(view.model()->index(0, 0));
    const QRect target = view.visualRect(view.model()->index(3, 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, target.center());
    EXPECT_EQ(view.selectedRange(), QRect(QPoint(0, 0), QPoint(2, 3)));

    // a plain click starts a new range of one cell
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(2, 1)).center());
    EXPECT_EQ(view.selectedRange(), QRect(QPoint(1, 2), QPoint(1, 2)));
}
