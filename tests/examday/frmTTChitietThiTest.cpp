// The exam-day records window: a room's rows with their ticks, levels and
// colours, the edits (ticking, levels, inverting every tick), the quick entry
// of sheet counts, the save of every candidate shown, the room list kept on
// the grid's room, and a failed save on closing keeping the window.
#include "examday/frmTTChitietThi.h"

#include "ExamDayRecordsFixture.h"
#include "examday/ExamDayWindows.h"
#include "examday/frmNhomMonthi.h"
#include "print/ReportRegistry.h"
#include "print/frmPrint.h"
#include "platform/grid/FlexGrid.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examday;

namespace {

const QString SaveQuestion = u"Có ghi lại dữ liệu đã bị thay đổi không (Có/Không)?"_s;
const QString SaveFailure = u"Function : SaveChangedData() (Ghi dữ liệu Chi tiết thi)"_s;
const QString EmptyRoom = u"<b>Phòng thi chưa có học sinh đăng ký dự thi<nb>!<bo Đó&ng><ix>"_s;
constexpr int Yes = 6;
constexpr int No = 7;

} // namespace

class frmTTChitietThiTest : public testsupport::ExamDayRecordsFixture
{
protected:
    void SetUp() override
    {
        ExamDayRecordsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Room 1: a (ticked, level 1), b (absent, level 2), c (no record);
        // room 2: d; room 3: e.
        addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
        addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s, u"Lê An"_s);
        addCandidate(u"b"_s, u"01"_s, 1, 2, u"A2"_s, u"Lê Bình"_s);
        addCandidate(u"c"_s, u"01"_s, 1, 3, u"A3"_s, u"Lê Chi"_s);
        addCandidate(u"d"_s, u"01"_s, 2, 4, u"A4"_s);
        addCandidate(u"e"_s, u"01"_s, 3, 5, u"A5"_s);
        addRecord(u"ZT"_s, u"a"_s, true, 1, 2, u"muộn"_s);
        addRecord(u"ZT"_s, u"b"_s, false, 2, 0);
    }

    frmTTChitietThi* open()
    {
        frmNhomMonthi* chooser = Forms::get<frmNhomMonthi>();
        EXPECT_TRUE(chooser->isLoaded);
        NhomMonthiPurpose = 1;
        chooser->show();
        chooser->cmdChon_Click();
        frmTTChitietThi* w = Forms::find<frmTTChitietThi>();
        EXPECT_TRUE(w && w->isLoaded);
        return w;
    }

    static QStringList column(const frmTTChitietThi* w, int col)
    {
        QStringList out;
        for (int r = 1; r < w->vsfGridTTChiTietThi->Rows(); ++r)
            out << (col == ColSat ? (w->vsfGridTTChiTietThi->CellChecked(r, col) == grid::Checked ? u"x"_s : u"-"_s)
                                  : w->vsfGridTTChiTietThi->TextMatrix(r, col));
        return out;
    }

    static void edit(frmTTChitietThi* w, int row, int col, const QString& text)
    {
        grid::FlexGrid* g = w->vsfGridTTChiTietThi;
        if (col == ColSat)
            g->setCellChecked(row, col, text.isEmpty() ? grid::Unchecked : grid::Checked);
        else
            g->setTextMatrix(row, col, text);
        emit g->AfterEdit(row, col);
    }
};

TEST_F(frmTTChitietThiTest, ShowsTheFirstRoomWithItsRecordsAndLevelColours)
{
    frmTTChitietThi* w = open();
    ASSERT_NE(w, nullptr);
    grid::FlexGrid* g = w->vsfGridTTChiTietThi;
    EXPECT_EQ(g->Cols(), ColumnCount);
    EXPECT_EQ(g->TextMatrix(0, ColSheets), u"Số\ntờ thi"_s);
    EXPECT_EQ(column(w, ColName), (QStringList{u"Lê An"_s, u"Lê Bình"_s, u"Lê Chi"_s}));
    EXPECT_EQ(column(w, ColSat), (QStringList{u"x"_s, u"-"_s, u"-"_s}));
    EXPECT_EQ(column(w, ColLevel), (QStringList{u"Bị nhắc nhở"_s, u"Lập biên bản"_s, QString()}));
    EXPECT_EQ(column(w, ColSheets), (QStringList{u"2"_s, u"0"_s, QString()}));
    EXPECT_EQ(column(w, ColNotes), (QStringList{u"muộn"_s, QString(), QString()}));
    // An absent candidate's stored level colours the row as well.
    EXPECT_EQ(g->RowBackColor(1), QColor(192, 255, 255));
    EXPECT_EQ(g->RowBackColor(2), QGuiApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_FALSE(g->RowBackColor(3).isValid());
    EXPECT_EQ(w->cboPhongThi->count(), 3);
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"3"_s);
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 6"_s);
    EXPECT_EQ(w->lblTenMonThi->text(), u"Toán"_s);
    EXPECT_FALSE(w->tbrSave->isEnabled());
    EXPECT_TRUE(w->QuickEntryMode());
    EXPECT_TRUE(w->tbrNhapToT->isChecked());
    EXPECT_FALSE(w->isModified);

    // Exit closes the window and its chooser.
    w->tbrToolbar_ButtonClick(u"Exit"_s);
    EXPECT_EQ(Forms::find<frmTTChitietThi>(), nullptr);
    EXPECT_EQ(Forms::find<frmNhomMonthi>(), nullptr);
}

TEST_F(frmTTChitietThiTest, TicksAndLevelsFillTheRowAndColourIt)
{
    frmTTChitietThi* w = open();
    ASSERT_NE(w, nullptr);
    grid::FlexGrid* g = w->vsfGridTTChiTietThi;
    edit(w, 3, ColSat, u"x"_s);
    EXPECT_EQ(g->TextMatrix(3, ColLevel), u"Không bị kỷ luật"_s);
    EXPECT_EQ(g->TextMatrix(3, ColSheets), u"1"_s);
    EXPECT_TRUE(w->isModified);
    EXPECT_TRUE(w->tbrSave->isEnabled());
    edit(w, 3, ColLevel, u"Bị trừ điểm"_s);
    EXPECT_EQ(g->RowBackColor(3), QColor(255, 192, 192));
    edit(w, 3, ColSat, QString());
    EXPECT_EQ(g->TextMatrix(3, ColLevel), QString());
    EXPECT_EQ(g->TextMatrix(3, ColSheets), QString());
    EXPECT_FALSE(g->RowBackColor(3).isValid());
    // A level on an unticked row leaves normal colours.
    edit(w, 2, ColLevel, u"Bị nhắc nhở"_s);
    EXPECT_FALSE(g->RowBackColor(2).isValid());

    // The header double click inverts every row by itself.
    edit(w, 2, ColSat, u"x"_s);
    w->InvertTicks();
    EXPECT_EQ(column(w, ColSat), (QStringList{u"-"_s, u"-"_s, u"x"_s}));
    EXPECT_EQ(column(w, ColLevel), (QStringList{QString(), QString(), u"Không bị kỷ luật"_s}));
    EXPECT_EQ(column(w, ColSheets), (QStringList{QString(), QString(), u"1"_s}));

    // Saving writes every candidate; the unticked ones lose their levels.
    w->tbrToolbar_ButtonClick(u"Save"_s);
    EXPECT_FALSE(w->isModified);
    EXPECT_FALSE(w->tbrSave->isEnabled());
    EXPECT_EQ(record(u"ZT"_s, u"a"_s), u"0|-|0|muộn"_s);
    EXPECT_EQ(record(u"ZT"_s, u"b"_s), u"0|-|0|-"_s);
    EXPECT_EQ(record(u"ZT"_s, u"c"_s), u"-1|0|1|-"_s);
    EXPECT_EQ(record(u"ZT"_s, u"d"_s), u"none"_s);
}

TEST_F(frmTTChitietThiTest, QuickEntryTypesSheetCountsDownTheColumn)
{
    frmTTChitietThi* w = open();
    ASSERT_NE(w, nullptr);
    grid::FlexGrid* g = w->vsfGridTTChiTietThi;
    g->setFocus();
    g->Select(1, ColSheets);
    QTest::keyClick(g, Qt::Key_2);
    QTest::keyClick(g, Qt::Key_1);
    QTest::keyClick(g, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(column(w, ColSheets), (QStringList{u"2"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(g->Row(), 3); // the last row: the cursor stays
    EXPECT_TRUE(w->isModified);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_A})
        QTest::keyClick(g, key);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), ColSheets);
    EXPECT_EQ(g->TextMatrix(3, ColSheets), u"3"_s);
    bool cancel = false;
    emit g->BeforeEdit(1, ColSheets, cancel);
    EXPECT_TRUE(cancel);

    // Off: keys reach the grid, and the column may be edited.
    w->tbrNhapToT->trigger();
    EXPECT_FALSE(w->QuickEntryMode());
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(g->Row(), 2);
    cancel = false;
    emit g->BeforeEdit(1, ColSheets, cancel);
    EXPECT_FALSE(cancel);
    emit g->BeforeEdit(1, ColNumber, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(g->ColEditMask(ColSheets), u"99"_s);
    w->isModified = false;
}

TEST_F(frmTTChitietThiTest, TheRoomListAlwaysNamesTheGridsRoom)
{
    frmTTChitietThi* w = open();
    ASSERT_NE(w, nullptr);
    grid::FlexGrid* g = w->vsfGridTTChiTietThi;

    // ">>" on the last room with edits asks; "Không" keeps them on screen.
    w->cboPhongThi->setCurrentIndex(2);
    EXPECT_EQ(column(w, ColNumber), QStringList{u"A5"_s});
    edit(w, 1, ColNotes, u"ghi"_s);
    messages().expectMessage(SaveQuestion, No);
    w->cmdMoveNext_Click();
    EXPECT_FALSE(w->isModified);
    EXPECT_EQ(g->TextMatrix(1, ColNotes), u"ghi"_s);
    EXPECT_EQ(w->shownRoom(), 3);

    // Room 2 emptied after the list was read: its message, and the list goes
    // back to room 3, whose rows a save still writes to their candidates.
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 9 WHERE MaHocSinh = 'd'"_s);
    messages().expectMessage(EmptyRoom);
    w->cmdMovePrevious_Click();
    EXPECT_EQ(w->cboPhongThi->currentText(), u"Phòng thi số 3"_s);
    EXPECT_EQ(w->shownRoom(), 3);
    EXPECT_TRUE(w->SaveChangedData());
    EXPECT_EQ(record(u"ZT"_s, u"e"_s), u"0|-|0|ghi"_s);
    EXPECT_EQ(record(u"ZT"_s, u"d"_s), u"none"_s);

    // A save refused on leaving the room keeps the room and the edits.
    edit(w, 1, ColSat, u"x"_s);
    YearConnection.execute(u"DROP TABLE exmChitietThi"_s);
    messages().expectMessage(SaveQuestion, Yes).expectMessage(SaveFailure);
    w->cboPhongThi->setCurrentIndex(0);
    EXPECT_EQ(w->cboPhongThi->currentText(), u"Phòng thi số 3"_s);
    EXPECT_TRUE(w->isModified);
    EXPECT_EQ(column(w, ColSat), QStringList{u"x"_s});

    // ... and so does a save refused on closing.
    messages().expectMessage(SaveQuestion, Yes).expectMessage(SaveFailure);
    w->tbrToolbar_ButtonClick(u"Exit"_s);
    EXPECT_EQ(Forms::find<frmTTChitietThi>(), w);
    EXPECT_TRUE(w->isModified);
    EXPECT_NE(Forms::find<frmNhomMonthi>(), nullptr);
    w->isModified = false;
}

TEST_F(frmTTChitietThiTest, ThePrintKeyDrawsTheShownRoomUnderTheRecordsReportCode)
{
    RegisterExamDayWindows(); // the print window's redraws
    frmTTChitietThi* w = open();
    ASSERT_NE(w, nullptr);
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::ExamDayRecords);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    // After the heading's table, the records: the header row and the room's
    // three candidates.
    ASSERT_EQ(p->VP->tableCount(), 2);
    EXPECT_EQ(p->VP->table(1).rows, 4);
    EXPECT_TRUE(reports::canRedraw(ReportCode::ExamDayRecords));
}
