// The totaliser's window: its refusals (no group, a group without rooms, no
// room ticked, no exam row, no scoring type), the question that says how many
// candidates are left without a total and "Không" writing nothing, a run
// with its read-out and labels, a cancelled run, a group switch that cannot total the rooms
// of the group listed before, and the main window's command opening it.
#include "marks/frmTonghopDiemthi.h"

#include "MarkTotalsFixture.h"
#include "common/MainWindowCommands.h"
#include "common/Progress.h"
#include "marks/MarksWindows.h"
#include "platform/db/Connection.h"

#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

// Each text is compared whole, markup included, against the message the window shows.
const QString NoGroups = u"Chưa nhập <b>Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString NoRoomTicked = u"<b>Bạn chưa chọn phòng thi nào<nb>!<bo Đó&ng><ix>"_s;
const QString NoExamRow = u"<b>Bản ghi thông tin kỳ thi không có trong CSDL<nb>."_s;
const QString NoScoringType = u"Thông tin <b>Kiểu tính điểm tổng hợp kỳ thi<nb> chưa có."_s;
// The question carries no count of its own: the tests append the " (<b>N học sinh<nb>)" part that
// the window adds.
const QString SkipQuestion = u"<b>Vẫn còn tồn tại phòng thi/học sinh đã thi nhưng chưa có điểm<nb>"_s;
// A reason can follow this text after "<br>", as in the test of the second writer.
const QString RunFailure = u"Lỗi trong <b>qúa trình Tổng hợp điểm thi<nb>!<bo Đồ&ng ý><ie>"_s;

class frmTonghopDiemthiTest : public testsupport::MarkTotalsFixture
{
protected:
    // RegisterMarksWindows in some tests registers the main window's openers; clearing them here
    // keeps one test's registrations from reaching the next.
    void TearDown() override
    {
        MainWindowCommands::clear();
        MarkTotalsFixture::TearDown();
    }

    // A window that refused to load only fails the expectation; it is still returned.
    frmTonghopDiemthi* open()
    {
        frmTonghopDiemthi* w = Forms::get<frmTonghopDiemthi>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    // Each row must exist in the room list, since item() gives no item for a row outside it.
    static void tick(frmTonghopDiemthi* w, std::initializer_list<int> rows)
    {
        for (int row : rows)
            w->lstPhongthi->item(row)->setCheckState(Qt::Checked);
    }

    // The room texts in list order, so a comparison also checks the order.
    static QStringList rooms(const frmTonghopDiemthi* w)
    {
        QStringList out;
        for (int i = 0; i < w->lstPhongthi->count(); ++i)
            out << w->lstPhongthi->item(i)->text();
        return out;
    }

    // The totals of five candidates from the ticked and unticked rooms and from the other group,
    // read before and after a step to prove that the step wrote nothing.
    QList<QVariant> stale()
    {
        QList<QVariant> out;
        for (const QString& p : {u"HS01"_s, u"HS03"_s, u"HS06"_s, u"HS08"_s, u"HS09"_s})
            out << total(p);
        return out;
    }
};

// The command reports that it ran even though the window refused to load and was not kept.
TEST_F(frmTonghopDiemthiTest, RefusesToLoadWithoutGroups)
{
    RegisterMarksWindows();
    messages().expectMessage(NoGroups);
    EXPECT_TRUE(MainWindowCommands::open({.window = u"frmTonghopDiemthi"_s, .command = u"mnuTonghopDiemthi"_s}));
    EXPECT_FALSE(Forms::find<frmTonghopDiemthi>() != nullptr);
}

TEST_F(frmTonghopDiemthiTest, FirstGroupWithoutRoomsStillLoads)
{
    addGroup(u"03"_s, u"Khối 12"_s);
    messages().expectMessage(NoRooms);
    frmTonghopDiemthi* w = open();
    EXPECT_EQ(w->lstPhongthi->count(), 0);
    EXPECT_FALSE(w->txtPercent->isVisibleTo(w));
    w->cmdChapnhan_Click(); // does nothing, asks nothing
}

// The refusals come one at a time, each from the state the previous step left: no room ticked,
// then a Null scoring type, then no exam row at all, then a failed run once exmDiem is gone.
TEST_F(frmTonghopDiemthiTest, RefusalsBeforeAnyWrite)
{
    fillExam();
    frmTonghopDiemthi* w = open();
    EXPECT_EQ(w->cboNhomthi->currentText(), u"Khối 10"_s);
    EXPECT_EQ(rooms(w), (QStringList{u"Phòng thi số 1"_s, u"Phòng thi số 2"_s, u"Phòng thi số 3"_s}));
    const QList<QVariant> before = stale();

    messages().expectMessage(NoRoomTicked);
    w->cmdChapnhan_Click();

    tick(w, {0});
    YearConnection.execute(u"UPDATE exmInfo SET ScoringType = NULL"_s);
    messages().expectMessage(NoScoringType);
    w->cmdChapnhan_Click();
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    messages().expectMessage(NoExamRow);
    w->cmdChapnhan_Click();

    setScoringType(0);
    YearConnection.execute(u"ALTER TABLE exmDiem RENAME TO exmDiemGone"_s);
    messages().expectMessage(RunFailure);
    w->cmdChapnhan_Click();
    // The table gets its name back before the totals are read, and the accept button is enabled
    // again after the failure.
    YearConnection.execute(u"ALTER TABLE exmDiemGone RENAME TO exmDiem"_s);
    EXPECT_TRUE(w->cmdChapnhan->isEnabled());
    EXPECT_EQ(stale(), before);
}

// Rooms 1 and 2 are ticked and room 3 is not. The first answer, 7, declines the question; the
// second, 6, lets the run go ahead.
TEST_F(frmTonghopDiemthiTest, SaysHowManyHaveNoTotalAndNoWritesNothing)
{
    fillExam();
    setScoringType(1);
    frmTonghopDiemthi* w = open();
    const QList<QVariant> before = stale();
    w->cmdChonTatca_Click();
    w->lstPhongthi->item(2)->setCheckState(Qt::Unchecked);

    messages().expectMessage(SkipQuestion + u" (<b>3 học sinh<nb>)"_s, 7);
    w->cmdChapnhan_Click();
    EXPECT_EQ(stale(), before);
    EXPECT_FALSE(w->txtPercent->isVisibleTo(w));
    EXPECT_TRUE(w->lstPhongthi->isEnabled());

    messages().expectMessage(u" (<b>3 học sinh<nb>)"_s, 6);
    w->cmdChapnhan_Click();
    // HS01 gets its new total, HS03's old total is cleared, and the unticked room and the other
    // group keep theirs.
    EXPECT_EQ(total(u"HS01"_s).toDouble(), 30.25);
    EXPECT_TRUE(total(u"HS03"_s).isNull());     // stale total cleared
    EXPECT_EQ(total(u"HS09"_s).toDouble(), 33); // room 3 not ticked
    EXPECT_EQ(total(u"HS08"_s).toDouble(), 77); // another group
    EXPECT_EQ(w->prgTonghopDiemthi->value(), w->prgTonghopDiemthi->maximum());
    EXPECT_EQ(w->txtPercent->text(), u"100%"_s);
    EXPECT_TRUE(w->lblXongTonghop->isVisibleTo(w));
    EXPECT_FALSE(w->lblDangTonghop->isVisibleTo(w));
    for (QWidget* c : std::initializer_list<QWidget*>{w->cboNhomthi, w->lstPhongthi, w->cmdChonTatca, w->cmdBoChonca,
                                                      w->cmdDaoChon, w->cmdChapnhan})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();

    // "Chọn tất cả" keeps the read-out; "Đảo chọn" clears it.
    w->cmdChonTatca_Click();
    EXPECT_TRUE(w->lblXongTonghop->isVisibleTo(w));
    w->cmdDaoChon_Click();
    EXPECT_FALSE(w->lblXongTonghop->isVisibleTo(w));
    EXPECT_FALSE(w->txtPercent->isVisibleTo(w));
    EXPECT_EQ(w->prgTonghopDiemthi->value(), 0);
}

TEST_F(frmTonghopDiemthiTest, AGroupWithoutRoomsCannotTotalTheRoomsListedBefore)
{
    fillExam();
    // These two deletions leave no candidate without a mark, so the run below goes ahead without
    // the question.
    YearConnection.execute(u"DELETE FROM exmDiem WHERE MarkValue IS NULL"_s);
    YearConnection.execute(u"DELETE FROM exmChitietThi WHERE MaHocSinh IN ('HS03', 'HS04', 'HS05')"_s);
    frmTonghopDiemthi* w = open();
    w->cmdChonTatca_Click();
    const QList<QVariant> before = stale();

    messages().expectMessage(NoRooms);
    w->cboNhomthi->setCurrentIndex(2); // group 03: no rooms
    EXPECT_EQ(w->lstPhongthi->count(), 0);
    w->cmdChapnhan_Click();
    EXPECT_EQ(stale(), before);

    // Group 02 lists its own room and totals it under its own code.
    w->cboNhomthi->setCurrentIndex(1);
    // The rooms now listed belong to group 02, the code the run totals under.
    EXPECT_EQ(w->listedGroupCode(), u"02"_s);
    EXPECT_EQ(rooms(w), QStringList{u"Phòng thi số 1"_s});
    w->cmdChonTatca_Click();
    w->cmdChapnhan_Click();
    EXPECT_EQ(total(u"HS08"_s).toDouble(), 6);
    EXPECT_EQ(total(u"HS01"_s).toDouble(), 1.5); // group 01's room 1 untouched
}

TEST_F(frmTonghopDiemthiTest, ACancelledRunWritesNothing)
{
    fillExam();
    YearConnection.execute(u"DELETE FROM exmDiem WHERE MarkValue IS NULL"_s);
    YearConnection.execute(u"DELETE FROM exmChitietThi WHERE MaHocSinh IN ('HS03', 'HS04', 'HS05')"_s);
    frmTonghopDiemthi* w = open();
    w->cmdChonTatca_Click();
    const QList<QVariant> before = stale();
    // With the progress installed for this scope, the run is cancelled at step 3 of its 9 steps
    // and rolls back to the state before it.
    SilentProgress progress;
    progress.cancelAtStep = 3;
    const ProgressScope installed(progress);
    w->cmdChapnhan_Click();
    EXPECT_EQ(progress.total, 9);
    EXPECT_EQ(stale(), before);
    EXPECT_FALSE(w->txtPercent->isVisibleTo(w));
    EXPECT_FALSE(w->lblDangTonghop->isVisibleTo(w));
    EXPECT_EQ(w->prgTonghopDiemthi->value(), 0);
    EXPECT_TRUE(w->cmdChapnhan->isEnabled());
}

TEST_F(frmTonghopDiemthiTest, RoomsEmptiedSinceListingWriteNothing)
{
    fillExam();
    frmTonghopDiemthi* w = open();
    tick(w, {2});
    // The candidates of room 3 move to room 4 after the list was read, so the ticked room has
    // nobody left to total.
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 4 WHERE PhongThi = 3"_s);
    w->cmdChapnhan_Click();
    EXPECT_EQ(total(u"HS09"_s).toDouble(), 33);
    EXPECT_TRUE(w->cmdChapnhan->isEnabled());
}

TEST_F(frmTonghopDiemthiTest, CommandShowsTheLoadedWindowModally)
{
    fillExam();
    RegisterMarksWindows();
    bool shownModal = false;
    // The timer fires inside the modal loop that the command starts; the cancel button closes the
    // window, which is then no longer found.
    QTimer::singleShot(0, [&] {
        frmTonghopDiemthi* w = Forms::find<frmTonghopDiemthi>();
        ASSERT_NE(w, nullptr);
        shownModal = w->isVisible() && w->isModal();
        w->cmdHuylenh_Click();
    });
    EXPECT_TRUE(MainWindowCommands::open({.window = u"frmTonghopDiemthi"_s, .command = u"mnuTonghopDiemthi"_s}));
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(Forms::find<frmTonghopDiemthi>() != nullptr);
}

} // namespace

// Another copy of the program holding the file past the wait: one box, the
// window's own message with the reason beneath it in Vietnamese, and nothing
// written.
TEST_F(frmTonghopDiemthiTest, ASecondWriterIsNamedInVietnamese)
{
    fillExam();
    setScoringType(1);
    frmTonghopDiemthi* w = open();
    const QList<QVariant> before = stale();
    w->cmdChonTatca_Click();

    db::Connection other = db::Connection::open(YearDbPath);
    {
        // The other connection holds a write transaction open, so the window's own writes cannot
        // get the lock.
        db::Transaction holding(other);
        other.execute(u"UPDATE exmDiem SET MarkValue = MarkValue WHERE MaHocSinh = 'HS08'"_s);
        // The short wait makes the run fail quickly instead of waiting out the usual five seconds,
        // and the wait is set back afterwards.
        YearConnection.execute(u"PRAGMA busy_timeout = 100"_s);
        // The question is answered Yes so that the run reaches its writes and meets the lock.
        messages().expectMessage(SkipQuestion, msgbox::ResultYes);
        messages().expectMessage(RunFailure);
        w->cmdChapnhan_Click();
        YearConnection.execute(u"PRAGMA busy_timeout = 5000"_s);
    }
    other.close();
    EXPECT_EQ(messages().last().text,
              RunFailure
                  + u"<br>Một bản khác của chương trình (trên máy này hoặc trên máy khác) đang ghi vào dữ liệu "
                    u"này. Bạn hãy đợi giây lát rồi thực hiện lại."_s);
    EXPECT_EQ(stale(), before);
    EXPECT_TRUE(w->cmdChapnhan->isEnabled());
}
