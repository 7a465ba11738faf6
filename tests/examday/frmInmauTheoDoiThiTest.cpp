// The exam-forms dialog: its load refusals and caption, the group choice
// with its subjects and room choice, the room list, OK refused without a
// subject or a room, the forms drawn into the print window and drawn again
// from the same choices, the dialog back once the print window has closed,
// a printed file that cannot be written, and its opener under the main
// window's commands.
#include "examday/frmInmauTheoDoiThi.h"

#include "InmauTheoDoiThiFixture.h"
#include "common/MainWindowCommands.h"
#include "examday/ExamDayWindows.h"
#include "examday/frmDSPhongThi.h"
#include "platform/print/VP.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"
#include "support/PrintToFile.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString GroupReadFailed = u"Lỗi lấy danh sách nhóm thi! <bo &Đóng><ie>"_s;
const QString NoGroup = u"Chưa nhập danh sách nhóm thi! <bo &Đóng><ii>"_s;
const QString SubjectReadFailed = u"Lỗi lấy danh sách môn thi!<bo &Đóng><ie>"_s;
const QString NoSubject = u"Chưa nhập danh sách môn thi! <bo &Đóng><ii>"_s;
const QString NoRoomChosen = u"Bạn phải chọn ít nhất một phòng để in! <bo Đ&óng><ii>"_s;
const QString EmptyRooms = u"Một số phòng không có học sinh nào đăng ký dự thi!<ix><bo Đóng>"_s;

} // namespace

class frmInmauTheoDoiThiTest : public testsupport::InmauTheoDoiThiFixture
{
protected:
    void TearDown() override
    {
        MainWindowCommands::clear();
        InmauTheoDoiThiFixture::TearDown();
    }

    // Three groups: 01 with four rooms and the subjects Toán, Văn, Anh; 02
    // with twelve rooms and Lý; 03 with two rooms and no subject.
    void makeGroups()
    {
        addGroup(u"02"_s, u"Khối 11"_s, 12);
        addGroup(u"01"_s, u"Khối 10"_s, 4);
        addGroup(u"03"_s, u"Khối 12"_s, 2);
        addSubject(u"01"_s, u"TOAN"_s, u"Toán"_s, 1);
        addSubject(u"01"_s, u"VAN"_s, u"Ngữ văn"_s, 2);
        addSubject(u"01"_s, u"ANH"_s, u"Tiếng Anh"_s, 3);
        addSubject(u"02"_s, u"LY"_s, u"Vật lý"_s, 4);
    }

    frmInmauTheoDoiThi* load(ReportCode code)
    {
        CurrentReportCode = code;
        frmInmauTheoDoiThi* w = Forms::get<frmInmauTheoDoiThi>();
        EXPECT_TRUE(w->blLoad);
        return w;
    }

    void choose(frmInmauTheoDoiThi* w, int group)
    {
        w->cmbNhom->setCurrentIndex(group);
        w->cmbNhom_Click();
    }

    // Opens the room list from the dialog, ticks the given rooms (1-based)
    // and confirms, or cancels.
    void pickRooms(frmInmauTheoDoiThi* w, const std::vector<int>& rooms, bool confirm, QStringList* labels = nullptr)
    {
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<frmDSPhongThi*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            if (labels)
                for (int i = 0; i < list->lstPhongThi->count(); ++i)
                    *labels << list->lstPhongThi->item(i)->text()
                            + (list->lstPhongThi->item(i)->checkState() == Qt::Checked ? u"*"_s : QString());
            for (int i = 0; i < list->lstPhongThi->count(); ++i)
                list->lstPhongThi->item(i)->setCheckState(Qt::Unchecked);
            for (const int r : rooms)
                list->lstPhongThi->item(r - 1)->setCheckState(Qt::Checked);
            (confirm ? list->cmdChon : list->cmdHuy)->click();
        });
        w->optOnly->setChecked(true);
        w->cmdChooseRooms->click();
        EXPECT_EQ(Forms::find<frmDSPhongThi>(), nullptr);
    }
};

TEST_F(frmInmauTheoDoiThiTest, LoadRefusesWithoutDataOrGroups)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void(msgbox::ScriptedMessageHost&)> expect;
    };
    const Case cases[] = {
        {"no group", [] {}, [](auto& m) { m.expectMessage(NoGroup); }},
        {"the group list cannot be read",
         [] { YearConnection.execute(u"ALTER TABLE exmDSnhom RENAME TO exmDSnhomOld"_s); },
         [](auto& m) { m.expectPlain().expectMessage(GroupReadFailed); }},
        {"no school-year data", [] { YearConnection.close(); }, [](auto& m) { m.expectMessage(NoExamOpen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        c.expect(messages());
        frmInmauTheoDoiThi* w = Forms::get<frmInmauTheoDoiThi>();
        EXPECT_FALSE(w->blLoad);
        EXPECT_EQ(w->cmbNhom->count(), 0);
        EXPECT_FALSE(w->cmdOK->isEnabled());
        Forms::unload(w);
        Forms::deleteUnloaded();
        EXPECT_EQ(messages().pendingExpectations(), 0);
    }
}

TEST_F(frmInmauTheoDoiThiTest, OpenerShowsTheDialogOnlyAfterAGoodLoad)
{
    RegisterExamDayWindows();
    ASSERT_TRUE(MainWindowCommands::hasOpener(u"frmInmauTheoDoiThi"_s));
    // No group: refused with the message and unloaded, never shown.
    messages().expectMessage(NoGroup);
    EXPECT_TRUE(MainWindowCommands::open({.window = u"frmInmauTheoDoiThi"_s, .command = u"mn31Tinhtrangthi"_s}));
    EXPECT_EQ(Forms::find<frmInmauTheoDoiThi>(), nullptr);

    makeGroups();
    struct Case
    {
        ReportCode code;
        QString caption;
    };
    const Case cases[] = {
        {ReportCode::TrackingSheet, u"In mau theo doi tinh trang thi"_s},
        {ReportCode::BlankStatusSummary, u"In mau Bang theo doi tinh trang thi"_s},
        {ReportCode::FilledStatusSummary, u"Tong hop tinh trang thi"_s},
        {ReportCode::RoomMarkSheet, u"Bang diem theo phong"_s},
    };
    for (const Case& c : cases) {
        CurrentReportCode = c.code;
        QString shownCaption;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmInmauTheoDoiThi*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shownCaption = d->windowTitle();
            d->cmdCancel->click();
        });
        MainWindowCommands::open({.window = u"frmInmauTheoDoiThi"_s, .command = u"mn31Tinhtrangthi"_s});
        EXPECT_EQ(shownCaption, c.caption);
        EXPECT_EQ(Forms::find<frmInmauTheoDoiThi>(), nullptr); // Cancel unloads it
    }
}

TEST_F(frmInmauTheoDoiThiTest, GroupChoiceFillsSubjectsAndResetsTheRoomChoice)
{
    makeGroups();
    frmInmauTheoDoiThi* w = load(ReportCode::TrackingSheet);
    // Groups in code order; the first chosen with its subjects and no room.
    ASSERT_EQ(w->cmbNhom->count(), 3);
    EXPECT_EQ(w->cmbNhom->itemText(0), u"Khối 10"_s);
    EXPECT_EQ(w->cmbMon->count(), 3);
    EXPECT_EQ(w->cmbMon->itemText(2), u"Tiếng Anh"_s);
    EXPECT_EQ(w->strPhongThi, u"0000"_s);
    EXPECT_TRUE(w->optAll->isChecked());
    EXPECT_FALSE(w->cmdChooseRooms->isEnabled());
    EXPECT_TRUE(w->cmdOK->isEnabled());

    // Rooms 2 and 3 of four; Hủy afterwards keeps them; the list shows them.
    pickRooms(w, {2, 3}, true);
    EXPECT_TRUE(w->cmdChooseRooms->isEnabled());
    EXPECT_EQ(w->strPhongThi, u"0110"_s);
    QStringList labels;
    pickRooms(w, {1}, false, &labels);
    EXPECT_EQ(w->strPhongThi, u"0110"_s);
    EXPECT_EQ(labels, (QStringList{u"Phòng thi 01"_s, u"Phòng thi 02*"_s, u"Phòng thi 03*"_s, u"Phòng thi 04"_s}));
    // Choosing all rooms keeps the ticks.
    w->optAll->setChecked(true);
    EXPECT_FALSE(w->cmdChooseRooms->isEnabled());
    EXPECT_EQ(w->strPhongThi, u"0110"_s);

    // The same group again keeps subject and rooms.
    w->cmbMon->setCurrentIndex(1);
    choose(w, 0);
    EXPECT_EQ(w->cmbMon->currentIndex(), 1);
    EXPECT_EQ(w->strPhongThi, u"0110"_s);

    // Another group: its subjects and twelve rooms, none chosen.
    choose(w, 1);
    EXPECT_EQ(w->cmbMon->count(), 1);
    EXPECT_EQ(w->cmbMon->itemText(0), u"Vật lý"_s);
    EXPECT_EQ(w->strPhongThi, QString(12, u'0'));
    labels.clear();
    pickRooms(w, {}, false, &labels);
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels[8], u"Phòng thi 09"_s);
    EXPECT_EQ(labels[9], u"Phòng thi 10"_s);
    // Back to the first group: no room chosen any more.
    choose(w, 0);
    EXPECT_EQ(w->strPhongThi, u"0000"_s);

    // A group without subjects: told so, the list keeps the other group's
    // subjects, the room choice is the new group's, and OK is refused.
    messages().expectMessage(NoSubject);
    choose(w, 2);
    EXPECT_EQ(w->cmbMon->itemText(0), u"Toán"_s);
    EXPECT_EQ(w->strPhongThi, u"00"_s);
    EXPECT_FALSE(w->cmdOK->isEnabled());
    w->cmdOK_Click();
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // A subject list that cannot be read: the earlier choice stays, OK is
    // refused until a group with its subjects is chosen again.
    choose(w, 0);
    EXPECT_TRUE(w->cmdOK->isEnabled());
    YearConnection.execute(u"ALTER TABLE exmPhanNhomMon RENAME TO exmPhanNhomMonOld"_s);
    messages().expectPlain().expectMessage(SubjectReadFailed);
    choose(w, 1);
    EXPECT_EQ(w->cmbMon->itemText(0), u"Toán"_s);
    EXPECT_EQ(w->strPhongThi, u"0000"_s);
    EXPECT_FALSE(w->cmdOK->isEnabled());
    choose(w, 0);
    EXPECT_TRUE(w->cmdOK->isEnabled());
}

TEST_F(frmInmauTheoDoiThiTest, OkWithoutAChosenRoomIsRefusedAndTheDialogComesBack)
{
    makeGroups();
    frmInmauTheoDoiThi* w = load(ReportCode::TrackingSheet);
    w->show();
    w->optOnly->setChecked(true);
    messages().expectMessage(NoRoomChosen);
    w->cmdOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 100);
    w->Timer1_Timer();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isModal());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->optOnly->isChecked());
}

TEST_F(frmInmauTheoDoiThiTest, OkDrawsTheChosenFormAndThePrintWindowRedrawsIt)
{
    RegisterExamDayWindows();
    makeGroups();
    fillRooms(u"01"_s, {1, 3, 4}, 2); // room 2 has no candidate
    // Records of the third subject only.
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi) "
                           u"SELECT 'ANH', MaHocSinh, -1, 2, 4 FROM exmDangKyThi"_s);
    frmInmauTheoDoiThi* w = load(ReportCode::FilledStatusSummary);
    w->show();
    // A filter on the subjects does not change which subject is handed over.
    w->rs_Monthi->setFilter(u"Mamon = 'VAN'"_s);
    w->cmbMon->setCurrentIndex(2);

    // Every room: the empty room is reported once, three pages.
    messages().expectMessage(EmptyRooms);
    w->cmdOK->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->PageCount(), 3);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/3"_s);
    const auto formTable = [p]() -> const vp::TableOut& {
        for (int i = 0; i < p->VP->tableCount(); ++i)
            if (p->VP->table(i).border == vp::BorderAll)
                return p->VP->table(i);
        return p->VP->table(0);
    };
    EXPECT_EQ(formTable().cell(2, 6).text, u"Có"_s);
    EXPECT_EQ(formTable().cell(2, 8).text, u"Lập biên bản"_s);
    EXPECT_EQ(formTable().cell(2, 7).text, u"4"_s);

    // A change of page set-up draws again from the dialog's choices; each
    // run reports its empty rooms.
    messages().expectMessage(EmptyRooms);
    ASSERT_TRUE(reports::redraw(ReportCode::FilledStatusSummary));
    EXPECT_EQ(p->VP->PageCount(), 3);

    // The dialog waits while the print window is open, and comes back with
    // its choices once it has closed.
    w->Timer1_Timer();
    EXPECT_FALSE(w->isVisible());
    Forms::unload(p);
    w->Timer1_Timer();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cmbMon->currentIndex(), 2);

    // Rooms 3 and 4 only: two pages, no message.
    pickRooms(w, {3, 4}, true);
    w->cmdOK->click();
    p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->PageCount(), 2);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/2"_s);

    // Cancel unloads the dialog: the print window draws nothing more.
    w->Timer1_Timer();
    Forms::unload(p);
    w->Timer1_Timer();
    w->cmdCancel->click();
    EXPECT_EQ(Forms::find<frmInmauTheoDoiThi>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::FilledStatusSummary));
}

TEST_F(frmInmauTheoDoiThiTest, APrintedFileThatCannotBeWrittenShowsTheErrorOfInMauPhongThi)
{
    RegisterExamDayWindows();
    makeGroups();
    fillRooms(u"01"_s, {1, 2, 3, 4}, 2);
    frmInmauTheoDoiThi* w = load(ReportCode::TrackingSheet);
    w->show();
    w->cmdOK->click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->VP->PageCount(), 4);

    // Printed to a file whose name is taken by a folder: the printout's own
    // numbered report of InMauPhongThi, with the reason, as its other
    // failures show.
    testsupport::TempDir dir;
    const QString folder = dir.file(u"theodoi.pdf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    messages().expectMessage(u"Lỗi số "_s);
    testsupport::printToFile(*p, folder);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().last().title, u"frmInmauTheoDoiThi-InMauPhongThi"_s);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(p->VP->PageCount(), 4);
    // The dialog still comes back once the print window has closed.
    Forms::unload(p);
    w->Timer1_Timer();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(frmInmauTheoDoiThiTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorOfInMauPhongThi)
{
    RegisterExamDayWindows();
    makeGroups();
    fillRooms(u"01"_s, {1, 3, 4}, 2);
    frmInmauTheoDoiThi* w = load(ReportCode::TrackingSheet);
    w->show();
    messages().expectMessage(EmptyRooms);
    w->cmdOK->click();
    w->Timer1->stop();
    // Each run reports the empty room before it draws.
    messages().expectMessage(EmptyRooms);
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::TrackingSheet); }, u"Lỗi số 5: "_s + testsupport::DrawingFailureShown,
        u"-InMauPhongThi"_s);
    // The dialog still comes back once the print window has closed.
    EXPECT_TRUE(w->Timer1->isActive());
}
