// The mark-slip dialog: its load refusals, the candidates grid and the item
// list with their ticks through group and room choices, a group without
// rooms or subjects, the print button's refusals, printing into the print
// window, which draws the slips again and brings the dialog back through
// its Exit button, and nothing drawn once the dialog has closed.
#include "summaries/frmChonphieudiem.h"

#include "MarkSlipsFixture.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "print/frmPrint.h"
#include "summaries/SummariesWindows.h"
#include "support/FailedDrawing.h"
#include "support/PrintToFile.h"
#include "support/TempDir.h"
#include "support/WindowReading.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using Dialog = frmChonphieudiem;

namespace {

using testsupport::gridColumn;

int tickedRows(const grid::FlexGrid* g)
{
    return testsupport::tickedRows(g, Dialog::ColTick);
}

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int tickedItems(const QListWidget* list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

void setItemTicks(QListWidget* list, Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

// The name cell of every slip drawn into the document.
QStringList slipNames(const VPDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.tableCount(); ++i)
        out << doc.table(i).cell(5, 2).text;
    return out;
}

} // namespace

class frmChonphieudiemTest : public testsupport::MarkSlipsFixture
{
protected:
    void TearDown() override
    {
        MainWindowCommands::clear();
        MarkSlipsFixture::TearDown();
    }

    // Group 01 with two subjects, rooms 3 (three candidates, one without
    // number or name) and 5 (two); group 02 with one subject and a room;
    // group 03 with a subject and only a candidate without a room; group
    // 04 with a room but no subject.
    void groups()
    {
        addGroup(u"01"_s, u"Khối 10"_s);
        addGroup(u"02"_s, u"Khối 11"_s);
        addGroup(u"03"_s, u"Khối 12"_s);
        addGroup(u"04"_s, u"Tự do"_s);
        addSubject(u"01"_s, 0);
        addSubject(u"01"_s, 1);
        addSubject(u"02"_s, 2);
        addSubject(u"03"_s, 2);
        fillRoom(u"01"_s, 3, 2, 1);
        addCandidate({.code = u"P099"_s, .group = u"01"_s, .room = 3, .name = QVariant(), .number = QVariant()});
        fillRoom(u"01"_s, 5, 2, 3);
        fillRoom(u"02"_s, 1, 1, 5);
        fillRoom(u"03"_s, QVariant(), 1, 6);
        fillRoom(u"04"_s, 2, 1, 7);
        addMark(u"P001"_s, 0, 7.3);
    }

    Dialog* loaded()
    {
        Dialog* w = Forms::get<Dialog>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    void chooseGroup(Dialog* w, int index)
    {
        w->cboNhom->setCurrentIndex(index);
        w->cboNhom_Click();
    }
};

TEST_F(frmChonphieudiemTest, LoadRefusesWithoutDataOrGroups)
{
    RegisterSummariesWindows();
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const Case cases[] = {
        {"no group", [] {}, u"Chưa tồn tại nhóm thi<bo Thoát><ix>"_s},
        // The groups are listed but the first one cannot be shown: not loaded.
        {"registrations unreadable",
         [this] {
             addGroup(u"01"_s, u"Khối 10"_s);
             YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiOld"_s);
         },
         u"Lỗi số "_s},
        {"group list unreadable", [] { YearConnection.execute(u"ALTER TABLE exmDSnhom RENAME TO exmDSnhomOld"_s); },
         u"Lỗi số "_s},
        {"no school-year data", [] { YearConnection.close(); },
         u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        messages().expectMessage(c.message);
        // The main window's command unloads the dialog again without showing it.
        ASSERT_TRUE(MainWindowCommands::open(
            mainwin::OpenRequest{u"frmChonphieudiem"_s, mainwin::ShowMode::Modal, nullptr, u"mn43CaNhan"_s}));
        EXPECT_EQ(Forms::find<Dialog>(), nullptr);
        EXPECT_EQ(messages().pendingExpectations(), 0);
        Forms::deleteUnloaded();
    }
}

TEST_F(frmChonphieudiemTest, ListsTheRoomCandidatesAndItemsAllTicked)
{
    groups();
    Dialog* w = loaded();
    grid::FlexGrid* g = w->VSFHocsinh;
    EXPECT_EQ(w->cboNhom->count(), 4);
    EXPECT_EQ(w->cboNhom->currentText(), u"Khối 10"_s);
    ASSERT_EQ(w->cboPhong->count(), 2);
    EXPECT_EQ(w->cboPhong->currentText(), u"3"_s);
    EXPECT_TRUE(w->cmdIn->isEnabled());

    // Every candidate of the room, the one without number or name too.
    EXPECT_EQ(g->Cols(), 4);
    EXPECT_EQ(g->TextMatrix(0, Dialog::ColTick), u"Chọn "_s);
    EXPECT_EQ(g->TextMatrix(0, Dialog::ColName), u"Họ và tên "_s);
    EXPECT_EQ(gridColumn(g, Dialog::ColNumber), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(gridColumn(g, Dialog::ColSBD), (QStringList{QString(), u"A001"_s, u"A002"_s}));
    EXPECT_EQ(gridColumn(g, Dialog::ColName), (QStringList{QString(), u"Hoc sinh 001"_s, u"Hoc sinh 002"_s}));
    EXPECT_EQ(tickedRows(g), 3);
    EXPECT_EQ(items(w->lstKieudiem),
              (QStringList{subjectName(0), subjectName(1), u"Điểm cộng "_s, u"Điểm trừ "_s, u"Tổng điểm "_s}));
    EXPECT_EQ(tickedItems(w->lstKieudiem), 5);

    // Unticked boxes come back with a double-click on the tick header only.
    g->setCellChecked(1, Dialog::ColTick, grid::Unchecked);
    g->setCellChecked(3, Dialog::ColTick, grid::Unchecked);
    w->VSFHocsinh_DblClick(1, Dialog::ColTick);
    w->VSFHocsinh_DblClick(0, Dialog::ColName);
    EXPECT_EQ(tickedRows(g), 1);
    w->VSFHocsinh_DblClick(0, Dialog::ColTick);
    EXPECT_EQ(tickedRows(g), 3);

    // Another room ticks all its candidates and keeps the item ticks.
    g->setCellChecked(1, Dialog::ColTick, grid::Unchecked);
    w->lstKieudiem->item(0)->setCheckState(Qt::Unchecked);
    w->cboPhong->setCurrentIndex(1);
    w->cboPhong_Click();
    EXPECT_EQ(gridColumn(g, Dialog::ColSBD), (QStringList{u"A003"_s, u"A004"_s}));
    EXPECT_EQ(tickedRows(g), 2);
    EXPECT_EQ(tickedItems(w->lstKieudiem), 4);

    // Another group ticks everything again.
    chooseGroup(w, 1);
    EXPECT_EQ(w->cboPhong->currentText(), u"1"_s);
    EXPECT_EQ(gridColumn(g, Dialog::ColSBD), (QStringList{u"A005"_s}));
    EXPECT_EQ(items(w->lstKieudiem), (QStringList{subjectName(2), u"Điểm cộng "_s, u"Điểm trừ "_s, u"Tổng điểm "_s}));
    EXPECT_EQ(tickedItems(w->lstKieudiem), 4);

    // A group without subjects lists no subject of the group shown before.
    chooseGroup(w, 3);
    EXPECT_EQ(items(w->lstKieudiem), (QStringList{u"Điểm cộng "_s, u"Điểm trừ "_s, u"Tổng điểm "_s}));
    EXPECT_EQ(gridColumn(g, Dialog::ColSBD), (QStringList{u"A007"_s}));

    // A group whose candidates have no room: said once, nothing to print.
    messages().expectMessage(u" Không tồn tại học sinh nào trong phòng.<bo Thoát><ix>"_s);
    chooseGroup(w, 2);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_FALSE(w->cmdIn->isEnabled());
    EXPECT_EQ(w->cboPhong->count(), 0);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(gridColumn(g, Dialog::ColSBD), (QStringList{QString()}));
    EXPECT_TRUE(w->tickedCandidates().empty());
    EXPECT_EQ(items(w->lstKieudiem), (QStringList{subjectName(2), u"Điểm cộng "_s, u"Điểm trừ "_s, u"Tổng điểm "_s}));
    chooseGroup(w, 0);
    EXPECT_TRUE(w->cmdIn->isEnabled());
    EXPECT_EQ(tickedRows(g), 3);
}

TEST_F(frmChonphieudiemTest, PrintRefusesWithoutTicks)
{
    groups();
    Dialog* w = loaded();
    w->show();
    struct Case
    {
        const char* name;
        bool candidates, items;
        QString message;
    };
    const Case cases[] = {
        {"nothing ticked", false, false, u" Bạn phải chọn học sinh hoặc giá trị để in.<bo Chấp nhận><ix>"_s},
        {"items only", false, true, u" Bạn phải chọn học sinh.<bo Chấp nhận><ix>"_s},
        {"candidates only", true, false, u" Bạn phải chọn giá trị để in.<bo Chấp nhận><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 1; r < w->VSFHocsinh->Rows(); ++r)
            w->VSFHocsinh->setCellChecked(r, Dialog::ColTick, c.candidates ? grid::Checked : grid::Unchecked);
        setItemTicks(w->lstKieudiem, c.items ? Qt::Checked : Qt::Unchecked);
        messages().expectMessage(c.message);
        w->cmdIn_Click();
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
        EXPECT_NE(CurrentReportCode, ReportCode::MarkSlips);
    }
}

TEST_F(frmChonphieudiemTest, PrintsTheTickedSlipsRedrawsThemAndComesBackOnExit)
{
    RegisterSummariesWindows();
    groups();
    Dialog* w = loaded();
    w->show();

    // Every candidate of room 3 gets a slip, the one without a name too.
    w->lstKieudiem->item(1)->setCheckState(Qt::Unchecked);
    w->cmdIn_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(CurrentReportCode, ReportCode::MarkSlips);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(slipNames(*p->VP),
              (QStringList{u"Họ và tên: "_s, u"Họ và tên: Hoc sinh 001"_s, u"Họ và tên: Hoc sinh 002"_s}));
    const vp::TableOut& second = p->VP->table(1);
    EXPECT_EQ(second.cell(9, 2).text, subjectName(0) + u":  7.3"_s);
    EXPECT_EQ(second.cell(10, 2).text, u"Điểm cộng "_s);
    EXPECT_EQ(second.cell(7, 2).text, u"Phòng thi số: 3"_s);
    EXPECT_EQ(second.cell(7, 4).text, u"Thuộc nhóm thi: Khối 10"_s);
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/"_s + QString::number(p->VP->PageCount()));

    // The print window draws them again from the ticks as they are now.
    w->VSFHocsinh->setCellChecked(1, Dialog::ColTick, grid::Unchecked);
    ASSERT_TRUE(reports::redraw(ReportCode::MarkSlips));
    EXPECT_EQ(slipNames(*p->VP), (QStringList{u"Họ và tên: Hoc sinh 001"_s, u"Họ và tên: Hoc sinh 002"_s}));

    // Exit closes the print window and shows the dialog again, modally,
    // with its choices.
    p->ToolbarButtonClick(u"Exit"_s);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(tickedRows(w->VSFHocsinh), 2);
    EXPECT_EQ(tickedItems(w->lstKieudiem), 4);

    // Once the dialog has closed, a redraw draws nothing and Exit shows
    // nothing.
    w->cmdHuy->click();
    EXPECT_EQ(Forms::find<Dialog>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::MarkSlips));
    p = Forms::get<frmPrint>();
    EXPECT_FALSE(reports::redraw(ReportCode::MarkSlips));
    p->ToolbarButtonClick(u"Exit"_s);
    EXPECT_EQ(Forms::find<Dialog>(), nullptr);
}

TEST_F(frmChonphieudiemTest, AFailedReadKeepsTheGroupShown)
{
    groups();
    Dialog* w = loaded();
    YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiOld"_s);
    messages().expectMessage(u"Lỗi số "_s);
    chooseGroup(w, 1);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(w->cboNhom->currentIndex(), 0);
    EXPECT_EQ(w->cboPhong->count(), 2);
    EXPECT_EQ(tickedRows(w->VSFHocsinh), 3);
    EXPECT_EQ(items(w->lstKieudiem).size(), 5);

    // Printing without the marks draws nothing.
    YearConnection.execute(u"ALTER TABLE exmDangKyThiOld RENAME TO exmDangKyThi"_s);
    YearConnection.execute(u"ALTER TABLE exmDiem RENAME TO exmDiemOld"_s);
    messages().expectMessage(u"Lỗi số "_s);
    w->cmdIn_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
}

TEST_F(frmChonphieudiemTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorNumber)
{
    RegisterSummariesWindows();
    groups();
    Dialog* w = loaded();
    w->show();
    w->cmdIn_Click();
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::MarkSlips); },
        u"5"_s + testsupport::DrawingFailureShown + u"<bo Đóng>"_s, u"Tessarin"_s);
}

TEST_F(frmChonphieudiemTest, APrintedFileThatCannotBeWrittenShowsTheErrorNumberWithTheReason)
{
    RegisterSummariesWindows();
    groups();
    Dialog* w = loaded();
    w->show();
    w->cmdIn_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    const int pages = p->VP->PageCount();
    ASSERT_GT(pages, 0);

    // Printed to a file whose name is taken by a folder: the slips' own
    // message, the error's number and reason, under the product's name.
    testsupport::TempDir dir;
    const QString folder = dir.file(u"phieudiem.pdf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    messages().expectMessage(u"Tên tệp đã chọn là tên của một thư mục"_s);
    testsupport::printToFile(*p, folder);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().last().title, u"Tessarin"_s);
    EXPECT_TRUE(messages().last().text.startsWith(u"75"_s)); // the error's number, then its reason
    EXPECT_TRUE(messages().last().text.endsWith(u"<bo Đóng><ie>"_s));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(p->VP->PageCount(), pages);
}
