// The exam-notice dialog: its load refusals, the selection grid by room and
// by candidate with its ticks, the group choice, OK drawing the ticked
// notices into the print window, which draws them again and shows the
// dialog again when it closes; a group without subjects and a failed read.
#include "examday/frmInMauPhieuBaoThi.h"

#include "PhieuBaoThiFixture.h"
#include "common/MainWindowCommands.h"
#include "examday/ExamDayWindows.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"
#include "support/WindowReading.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using Dialog = frmInMauPhieuBaoThi;

namespace {

// The page of each notice drawn into the print window, and the candidate's
// name cell of each.
struct Drawn
{
    std::vector<int> pages;
    QStringList names;
};
Drawn drawnNotices(const VPDocument& doc)
{
    Drawn out;
    for (int i = 0; i < doc.tableCount(); ++i) {
        const vp::TableOut& t = doc.table(i);
        if (t.cols != 4)
            continue;
        out.pages.push_back(t.firstPage);
        out.names << t.cell(1, 2).text;
    }
    return out;
}

using testsupport::gridColumn;

int tickedRows(const grid::FlexGrid* g)
{
    return testsupport::tickedRows(g, Dialog::ColTick);
}

} // namespace

class frmInMauPhieuBaoThiTest : public testsupport::PhieuBaoThiFixture
{
protected:
    void TearDown() override
    {
        MainWindowCommands::clear();
        PhieuBaoThiFixture::TearDown();
    }

    // Group 01 of three rooms holding 5, 0 and 2 candidates, with a subject;
    // group 02 of twelve rooms, with another.
    void twoGroups()
    {
        addGroup(u"01"_s, u"Khối 10"_s, 3);
        addGroup(u"02"_s, u"Khối 11"_s, 12);
        fillRoom(u"01"_s, 1, 5, 1);
        fillRoom(u"01"_s, 3, 2, 6);
        fillRoom(u"02"_s, 1, 1, 8);
        addSubject(u"01"_s, 0);
        addSubject(u"02"_s, 1);
    }

    Dialog* loaded()
    {
        Dialog* w = Forms::get<Dialog>();
        EXPECT_TRUE(w->blLoad);
        return w;
    }
};

TEST_F(frmInMauPhieuBaoThiTest, LoadRefusesWithoutDataOrGroups)
{
    RegisterExamDayWindows();
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool plainErrorFirst;
        QString message;
    };
    const Case cases[] = {
        {"no group", [] {}, false, u"Chưa nhập danh sách nhóm thi! <bo &Đóng><ii>"_s},
        {"group list unreadable", [] { YearConnection.execute(u"ALTER TABLE exmDSnhom RENAME TO exmDSnhomOld"_s); },
         false, u"Lỗi lấy danh sách nhóm thi! <bo &Đóng><ie><br>Tệp dữ liệu thiếu bảng cần dùng."_s},
        {"no school-year data", [] { YearConnection.close(); }, false,
         u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        if (c.plainErrorFirst)
            messages().expectPlain();
        messages().expectMessage(c.message);
        // The main window's command unloads the dialog again without showing it.
        ASSERT_TRUE(MainWindowCommands::open(
            mainwin::OpenRequest{u"frmInMauPhieuBaoThi"_s, mainwin::ShowMode::Modal, nullptr, u"mn32Phieuthi"_s}));
        EXPECT_EQ(Forms::find<Dialog>(), nullptr);
        EXPECT_EQ(messages().pendingExpectations(), 0);
        Forms::deleteUnloaded();
    }
}

TEST_F(frmInMauPhieuBaoThiTest, GridListsRoomsOrCandidatesEveryRowTicked)
{
    twoGroups();
    Dialog* w = loaded();
    grid::FlexGrid* g = w->VSFlexDS;
    EXPECT_EQ(w->cmbDSNhomThi->currentText(), u"Khối 10"_s);
    EXPECT_EQ(w->cmbDSMonThi->count(), 1);
    EXPECT_FALSE(w->cmbDSPhongThi->isVisibleTo(w));

    // By room: every room of the group, an empty one too.
    EXPECT_EQ(gridColumn(g, Dialog::ColLabel), (QStringList{u"Phòng thi 01"_s, u"Phòng thi 02"_s, u"Phòng thi 03"_s}));
    EXPECT_EQ(gridColumn(g, Dialog::ColCount), (QStringList{u"5"_s, u"0"_s, u"2"_s}));
    EXPECT_EQ(tickedRows(g), 3);

    // By candidate: the chosen room's candidates in list order.
    w->optPrintType[1]->click();
    EXPECT_EQ(w->lblDanhSach->text(), u"Chọn phòng thi"_s);
    EXPECT_TRUE(w->cmbDSPhongThi->isVisibleTo(w));
    ASSERT_EQ(w->cmbDSPhongThi->count(), 3);
    EXPECT_EQ(gridColumn(g, Dialog::ColCount).size(), 5);
    EXPECT_EQ(g->TextMatrix(1, Dialog::ColLabel), u"Hoc sinh 001"_s);
    EXPECT_EQ(g->TextMatrix(5, Dialog::ColCount), u"A005"_s);
    w->cmbDSPhongThi->setCurrentIndex(1);
    w->cmbDSPhongThi_Click();
    EXPECT_EQ(g->Rows(), 1); // an empty room: the header alone
    w->cmbDSPhongThi->setCurrentIndex(2);
    w->cmbDSPhongThi_Click();
    EXPECT_EQ(gridColumn(g, Dialog::ColCount), (QStringList{u"A006"_s, u"A007"_s}));
    EXPECT_EQ(tickedRows(g), 2);

    // Double-clicks on the tick column clear and restore every tick; in
    // another column they do nothing.
    w->VSFlexDS_DblClick(Dialog::ColTick);
    EXPECT_EQ(tickedRows(g), 0);
    w->VSFlexDS_DblClick(Dialog::ColLabel);
    EXPECT_EQ(tickedRows(g), 0);
    w->VSFlexDS_DblClick(Dialog::ColTick);
    EXPECT_EQ(tickedRows(g), 2);

    // With the mouse: a click on a tick toggles it; a double-click on a tick
    // sets every tick alike, the one under the mouse too.
    w->show();
    const auto clickTick = [g](int row, bool twice) {
        // What the window system sends: press, release, and for a
        // double-click a second press, the double-click and a release.
        const QPointF at = g->visualRect(g->model()->index(row, Dialog::ColTick)).center();
        const auto send = [&](QEvent::Type type) {
            QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &e);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        if (twice) {
            send(QEvent::MouseButtonPress);
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
    };
    clickTick(1, false);
    EXPECT_EQ(g->CellChecked(1, Dialog::ColTick), grid::Unchecked);
    EXPECT_EQ(tickedRows(g), 1);
    clickTick(2, true);
    EXPECT_EQ(tickedRows(g), 0);
    clickTick(2, true);
    EXPECT_EQ(tickedRows(g), 2);

    // The group shown chosen again keeps its grid, ticks and room.
    g->setCellChecked(1, Dialog::ColTick, grid::Unchecked);
    w->cmbDSNhomThi_Click();
    EXPECT_EQ(tickedRows(g), 1);
    EXPECT_EQ(w->cmbDSPhongThi->currentIndex(), 2);

    // Another group: its rooms, the first one chosen, every row ticked.
    w->cmbDSNhomThi->setCurrentIndex(1);
    w->cmbDSNhomThi_Click();
    ASSERT_EQ(w->cmbDSPhongThi->count(), 12);
    EXPECT_EQ(w->cmbDSPhongThi->itemText(9), u"Phòng thi 10"_s);
    EXPECT_EQ(w->cmbDSPhongThi->currentIndex(), 0);
    EXPECT_EQ(gridColumn(g, Dialog::ColCount), (QStringList{u"A008"_s}));
    EXPECT_EQ(tickedRows(g), 1);
    w->cmbDSNhomThi->setCurrentIndex(0);
    w->cmbDSNhomThi_Click();
    EXPECT_EQ(w->cmbDSPhongThi->count(), 3);
}

TEST_F(frmInMauPhieuBaoThiTest, OkDrawsTheTickedNoticesAndThePrintWindowRedrawsAndReshowsThem)
{
    RegisterExamDayWindows();
    twoGroups();
    Dialog* w = loaded();
    w->show();

    // Rooms 1 and 3 ticked (room 2 is empty): seven notices, two to a page.
    w->cmdOK_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(CurrentReportCode, ReportCode::ExamNotices);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    Drawn drawn = drawnNotices(*p->VP);
    EXPECT_EQ(drawn.pages, (std::vector<int>{1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(drawn.names.last(), u": Hoc sinh 007"_s);
    EXPECT_EQ(p->VP->PageCount(), 4);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/4"_s);

    // The print window draws them again from the ticks as they are now.
    w->VSFlexDS->setCellChecked(1, Dialog::ColTick, grid::Unchecked);
    ASSERT_TRUE(reports::redraw(ReportCode::ExamNotices));
    drawn = drawnNotices(*p->VP);
    EXPECT_EQ(drawn.names, (QStringList{u": Hoc sinh 006"_s, u": Hoc sinh 007"_s}));
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);

    // Closing the print window shows the dialog again, modeless, as it was.
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::ExamNotices));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(tickedRows(w->VSFlexDS), 2);

    // By candidate: the ticked candidates of the chosen room, in list order.
    w->optPrintType[1]->click();
    w->VSFlexDS->setCellChecked(3, Dialog::ColTick, grid::Unchecked);
    w->cmdOK_Click();
    drawn = drawnNotices(*p->VP);
    EXPECT_EQ(drawn.names,
              (QStringList{u": Hoc sinh 001"_s, u": Hoc sinh 002"_s, u": Hoc sinh 004"_s, u": Hoc sinh 005"_s}));
    EXPECT_EQ(drawn.pages, (std::vector<int>{1, 1, 2, 2}));

    // Nothing ticked: an empty document with its read-out.
    w->VSFlexDS_DblClick(Dialog::ColTick);
    w->cmdOK_Click();
    EXPECT_TRUE(drawnNotices(*p->VP).names.isEmpty());
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);

    // After Cancel the dialog is gone and a redraw draws nothing.
    w->show();
    w->cmdCancel->click();
    EXPECT_FALSE(reports::canRedraw(ReportCode::ExamNotices));
}

TEST_F(frmInMauPhieuBaoThiTest, AGroupWithoutSubjectsCannotPrint)
{
    addGroup(u"01"_s, u"Khối 10"_s, 2);
    fillRoom(u"01"_s, 1, 2, 1);
    messages().expectMessage(u"Chưa nhập danh sách môn thi! <bo &Đóng><ii>"_s);
    Dialog* w = loaded();
    EXPECT_EQ(w->cmbDSMonThi->count(), 0);
    EXPECT_EQ(gridColumn(w->VSFlexDS, Dialog::ColCount), (QStringList{u"2"_s, u"0"_s}));

    w->show();
    messages().expectMessage(u"Chưa nhập danh sách môn thi!"_s);
    w->cmdOK_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(frmInMauPhieuBaoThiTest, AFailedReadKeepsTheGroupShown)
{
    twoGroups();
    Dialog* w = loaded();
    YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiOld"_s);
    messages().expectMessage(u"Lỗi lấy danh sách đăng ký thi ! <bo Đ&óng><ie>"_s);
    w->cmbDSNhomThi->setCurrentIndex(1);
    w->cmbDSNhomThi_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    // The list shows the group whose rooms and grid stay on screen.
    EXPECT_EQ(w->cmbDSNhomThi->currentIndex(), 0);
    EXPECT_EQ(w->cmbDSPhongThi->count(), 3);
    EXPECT_EQ(gridColumn(w->VSFlexDS, Dialog::ColCount), (QStringList{u"5"_s, u"0"_s, u"2"_s}));
}

TEST_F(frmInMauPhieuBaoThiTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorOfPrintMain)
{
    RegisterExamDayWindows();
    twoGroups();
    Dialog* w = loaded();
    w->show();
    w->cmdOK_Click();
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::ExamNotices); }, u"Lỗi số 5: "_s + testsupport::DrawingFailureShown,
        u"-PrintMain"_s);
}
