// The group chooser of the reports: its load refusals, the list in step with
// its recordset, OK by report code, and the room lists it draws into the
// print window, with every refusal coming before the shown document is
// touched.
#include "candidates/frmChonNhom.h"

#include "ChonNhomFixture.h"
#include "candidates/CandidateWindows.h"
#include "common/MainWindowCommands.h"
#include "platform/print/VP.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

// These texts are compared exactly with the messages shown, markup included.
const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString NoGroup = u"Không tồn tại danh sách nhóm dự thi.<ix><bo Đóng>"_s;
const QString NoCandidate = u"Không có học sinh nào đăng ký dự thi nhóm này.<ix><bo Đóng>"_s;
const QString MissingNumber = u"Tồn tại một số học sinh chưa được đánh số báo danh.<ix><bo Đóng>"_s;
const QString MissingRoom = u"Tồn tại một số học sinh chưa được phân phòng thi.<ix><bo Đóng>"_s;

} // namespace

class frmChonNhomTest : public testsupport::ChonNhomFixture
{
protected:
    // Openers registered during a test are cleared, so the next test starts with none plugged in.
    void TearDown() override
    {
        MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }
};

TEST_F(frmChonNhomTest, LoadRefusesWithoutDataOrGroups)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const Case cases[] = {
        {"no group", [] {}, NoGroup},
        {"no school-year data", [] { YearConnection.close(); }, NoExamOpen},
    };
    // Each case prepares its state, expects its one message, and checks that the form reports
    // itself not loaded with an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        messages().expectMessage(c.message);
        frmChonNhom* w = Forms::get<frmChonNhom>();
        EXPECT_FALSE(w->blLoaded);
        EXPECT_EQ(w->cboDSNhom->count(), 0);
        // Unloading and deleting the form makes Forms::get build a fresh one for the next case.
        Forms::unload(w);
        Forms::deleteUnloaded();
        EXPECT_EQ(messages().pendingExpectations(), 0);
    }
}

TEST_F(frmChonNhomTest, LoadReportsAFailingGroupQuery)
{
    YearConnection.execute(u"ALTER TABLE exmDSnhom RENAME TO exmDSnhomOld"_s);
    // With no text given, any message is accepted; only the refusal to load is checked.
    messages().expectMessage();
    frmChonNhom* w = Forms::get<frmChonNhom>();
    EXPECT_FALSE(w->blLoaded);
}

TEST_F(frmChonNhomTest, ListFollowsTheRecordsetAndOkPositionsIt)
{
    // Groups are added out of order, but the list shows them by code: index 0 is code 01, index 2
    // is code 03.
    addGroup(u"03"_s, u"Khối 8"_s);
    addGroup(u"01"_s, u"Khối 6"_s);
    addGroup(u"02"_s, u"Khối 7"_s);
    frmChonNhom* w = Forms::get<frmChonNhom>();
    ASSERT_TRUE(w->blLoaded);
    ASSERT_EQ(w->cboDSNhom->count(), 3);
    EXPECT_EQ(w->cboDSNhom->currentIndex(), 0);
    EXPECT_EQ(w->cboDSNhom->itemText(0), u"Khối 6"_s);
    EXPECT_EQ(w->cboDSNhom->itemText(2), u"Khối 8"_s);

    // A code outside the table does nothing, whatever entry is chosen.
    CurrentReportCode = ReportCode::ExamNotices;
    w->cboDSNhom->setCurrentIndex(2);
    // Even under a report code that leads nowhere, OK moves the recordset to the chosen entry and
    // opens no print window.
    w->cmdOK_Click();
    EXPECT_EQ(w->rsDSNhom->value(u"MaNhom"_s).toString(), u"03"_s);
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
}

TEST_F(frmChonNhomTest, OkOpensTheSummaryOnlyWhenItIsPluggedIn)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    frmChonNhom* w = Forms::get<frmChonNhom>();
    ASSERT_TRUE(w->blLoaded);
    w->show();
    CurrentReportCode = ReportCode::OverallSummaryChoice;
    // With no opener registered for this code, OK leaves the chooser on screen.
    w->cmdOK_Click(); // nothing plugged in: the dialog stays
    EXPECT_TRUE(w->isVisible());

    QStringList opened;
    MainWindowCommands::setOpener(u"frmBaocaoTH"_s, [&](const mainwin::OpenRequest& r) {
        opened << r.window;
        EXPECT_EQ(r.show, mainwin::ShowMode::Child);
    });
    MainWindowCommands::setOpener(u"frmBaocaonhom"_s, [&](const mainwin::OpenRequest& r) { opened << r.window; });
    // Both summary codes open frmBaocaoTH as a child window and the group summary opens
    // frmBaocaonhom; each time the chooser is hidden but stays loaded.
    for (ReportCode code :
         {ReportCode::OverallSummaryChoice, ReportCode::OverallMarkSummary, ReportCode::GroupMarkSummary}) {
        w->show();
        CurrentReportCode = code;
        w->cmdOK_Click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(Forms::isLoaded(w));
    }
    EXPECT_EQ(opened, (QStringList{u"frmBaocaoTH"_s, u"frmBaocaoTH"_s, u"frmBaocaonhom"_s}));
}

namespace {

// Stands for the mark-sheet preview of a later folder, known to the chooser
// only by its name.
class FakePreview : public QWidget
{
public:
    // The object name is what the chooser looks for, so this widget passes for the preview.
    FakePreview() { setObjectName(u"frmPreView"_s); }
};

} // namespace

TEST_F(frmChonNhomTest, UnderTheMarkSheetCodeTheChooserHidesOnlyOnceThePreviewIsLoaded)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    frmChonNhom* w = Forms::get<frmChonNhom>();
    ASSERT_TRUE(w->blLoaded);
    CurrentReportCode = ReportCode::GroupMarkSheet;
    bool loads = false;
    int asked = 0;
    MainWindowCommands::setOpener(u"frmPreView"_s, [&](const mainwin::OpenRequest& r) {
        ++asked;
        EXPECT_EQ(r.show, mainwin::ShowMode::Child);
        // The preview counts as loaded only when the opener creates the form, and that happens
        // only once `loads` is set.
        if (loads)
            Forms::get<FakePreview>();
    });
    // A refused preview leaves the chooser on screen for another choice.
    w->show();
    w->cmdOK_Click();
    EXPECT_TRUE(w->isVisible());
    loads = true;
    w->cmdOK_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(asked, 2);
}

TEST_F(frmChonNhomTest, OkDrawsTheRoomListsAndThePrintWindowRedrawsThem)
{
    RegisterCandidateWindows();
    addGroup(u"01"_s, u"Khối 6"_s);
    addGroup(u"02"_s, u"Khối 7"_s);
    // Ten candidates in rooms of 4 give three rooms and so three pages; group 02 has one room.
    registerSeated(u"01"_s, 0, 10, 4); // rooms of 4, 4 and 2
    registerSeated(u"02"_s, 10, 3, 3);
    CurrentReportCode = ReportCode::RoomLists;

    frmChonNhom* w = Forms::get<frmChonNhom>();
    ASSERT_TRUE(w->blLoaded);
    w->show();
    w->cmdOK_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->PageCount(), 3);
    // The document is finished by the time the print window shows it, and the page label counts
    // all three pages.
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/3"_s);

    // The print window draws the lists again through the chooser, reading
    // its selection afresh.
    w->cboDSNhom->setCurrentIndex(1);
    // The redraw reads the list's current entry, now group 02, and so yields its single page.
    ASSERT_TRUE(reports::redraw(ReportCode::RoomLists));
    EXPECT_EQ(p->VP->PageCount(), 1);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);
}

TEST_F(frmChonNhomTest, RefusalsComeBeforeTheDocumentStarts)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addGroup(u"02"_s, u"Khối 7"_s);
    CurrentReportCode = ReportCode::RoomLists;

    struct Case
    {
        const char* name;
        QString update;
        QString message;
    };
    // A missing number is reported even when the room is missing too, so numbers are checked
    // first. A zero room, a missing seat or a missing room each count as no room, and so does an
    // unlisted pupil without a room.
    const Case cases[] = {
        {"no candidate", QString(), NoCandidate},
        {"no number", u"UPDATE exmDangKyThi SET SBD = '' WHERE SBD = 'A002'"_s, MissingNumber},
        {"no number and no room", u"UPDATE exmDangKyThi SET SBD = NULL, PhongThi = NULL WHERE SBD = 'A002'"_s,
         MissingNumber},
        {"no room", u"UPDATE exmDangKyThi SET PhongThi = 0 WHERE SBD = 'A002'"_s, MissingRoom},
        {"a room but no seat", u"UPDATE exmDangKyThi SET SttPhongThi = NULL WHERE SBD = 'A002'"_s, MissingRoom},
        {"a seat but no room", u"UPDATE exmDangKyThi SET PhongThi = NULL WHERE SBD = 'A002'"_s, MissingRoom},
        {"unlisted pupil without a room",
         u"UPDATE exmDangKyThi SET MaHocSinh = 'GONE', PhongThi = NULL WHERE SBD = 'A002'"_s, MissingRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same ten candidates of group 01.
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        // A good run first: the print window shows three pages.
        registerSeated(u"01"_s, 0, 10, 4);
        frmChonNhom* w = Forms::get<frmChonNhom>();
        ASSERT_TRUE(w->blLoaded);
        w->cboDSNhom->setCurrentIndex(0);
        // A good run first puts a three-page document in the print window, so any later change to
        // it would show.
        ASSERT_TRUE(w->PrintDSPhongthi());
        frmPrint* p = Forms::find<frmPrint>();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->VP->PageCount(), 3);

        w->show();
        if (c.update.isEmpty())
            w->cboDSNhom->setCurrentIndex(1);
        else
            YearConnection.execute(c.update);
        messages().expectMessage(c.message);
        // The refusal returns false after exactly one message and leaves the earlier document and
        // the visible chooser as they were.
        EXPECT_FALSE(w->PrintDSPhongthi());
        EXPECT_EQ(messages().pendingExpectations(), 0);
        // Nothing was started: the shown document and the chooser stay.
        EXPECT_EQ(p->VP->PageCount(), 3);
        EXPECT_EQ(p->txtPage->text(), u"Tr: 1/3"_s);
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(frmChonNhomTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorOfPrintDSPhongthi)
{
    RegisterCandidateWindows();
    addGroup(u"01"_s, u"Khối 6"_s);
    registerSeated(u"01"_s, 0, 10, 4);
    CurrentReportCode = ReportCode::RoomLists;
    frmChonNhom* w = Forms::get<frmChonNhom>();
    ASSERT_TRUE(w->blLoaded);
    w->show();
    w->cmdOK_Click();
    // After a good first drawing, the redraw fails. The helper expects the failed document to be
    // discarded and a message that starts with the fixed error text and names PrintDSPhongthi.
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::RoomLists); }, u"Lỗi số 5: "_s + testsupport::DrawingFailureShown,
        u"-PrintDSPhongthi"_s);
}
