// The take-over dialog: its load refusals, its lists, and the take-over of
// the chosen group and grade with its bar and its error report.
#include "NhomKhoiFixture.h"

#include "common/MainWindowCommands.h"
#include "common/Progress.h"
#include "setup/SetupWindows.h"
#include "setup/frmNhomKhoi.h"

#include <QComboBox>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NhomKhoiWindowTest : public testsupport::NhomKhoiFixture
{
protected:
    // Lists the texts of a combo's items in display order.
    static QStringList items(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
};

TEST_F(NhomKhoiWindowTest, LoadRefusesWithoutAListOrGroupsOrWithANamelessGroup)
{
    struct Case
    {
        const char* what;
        QString prepare;
        QString message;
    };
    // Each case changes the data so that loading refuses with its own message.
    const Case cases[] = {
        {"no start-of-year list", u"DELETE FROM TempDShocsinh"_s,
         u"Không tồn tại danh sách học sinh đầu năm.<ix><bo Đóng>"_s},
        {"no exam group", u"DELETE FROM exmDSnhom"_s, u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s},
        {"a group without a name", u"UPDATE exmDSnhom SET TenNhom = NULL WHERE MaNhom = '02'"_s,
         u"Lỗi số 94: Thiếu dữ liệu ở chỗ phải có giá trị.<ie><bo Đóng>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs the other cases' data intact, so its change is made inside a
        // transaction scoped to the loop pass.
        db::Transaction undo(YearConnection);
        YearConnection.execute(c.prepare);
        // The message is expected before Forms::get because the refusal is shown during load. The
        // fixture's host fails the test on any message it was not told to expect.
        messages().expectMessage(c.message);
        frmNhomKhoi* w = Forms::get<frmNhomKhoi>();
        EXPECT_FALSE(w->blLoaded);
        EXPECT_EQ(messages().last().text, c.message);
        // Unloading and deleting the window makes the next pass create a new window, which loads
        // again.
        Forms::unload(w);
        Forms::deleteUnloaded();
    }
}

TEST_F(NhomKhoiWindowTest, TheCommandUnloadsTheDialogThatRefusedToLoad)
{
    // Registering the setup windows lets the command open the dialog by its name. The command
    // reports success, yet the refused dialog is no longer found.
    RegisterSetupWindows();
    YearConnection.execute(u"DELETE FROM TempDShocsinh"_s);
    messages().expectMessage(u"Không tồn tại danh sách học sinh đầu năm."_s);
    EXPECT_TRUE(mainwin::MainWindowCommands::open({u"frmNhomKhoi"_s}));
    EXPECT_EQ(Forms::find<frmNhomKhoi>(), nullptr);
}

TEST_F(NhomKhoiWindowTest, TakesTheChosenGradeOverIntoTheChosenGroupAndStaysOpen)
{
    frmNhomKhoi* w = Forms::get<frmNhomKhoi>();
    ASSERT_TRUE(w->blLoaded);
    EXPECT_EQ(w->windowTitle(), u"Chuyen nhap DSHS dau nam"_s);
    EXPECT_EQ(items(w->cboDSNhom), QStringList({u"Nhóm Tự nhiên"_s, u"Nhóm Xã hội"_s}));
    EXPECT_EQ(items(w->cboDSKhoi), QStringList({u"10"_s, u"11"_s, u"12"_s}));
    EXPECT_EQ(w->cboDSNhom->currentIndex(), 0);
    EXPECT_EQ(w->cboDSKhoi->currentIndex(), 0);
    EXPECT_FALSE(w->cboDSNhom->isEditable());
    EXPECT_TRUE(w->prgImport->isHidden());

    // The installed progress counts one step per pupil taken over, 25 in all.
    SilentProgress progress;
    ProgressScope installed(progress);
    // Index 1 chooses group "02" and grade "11".
    w->cboDSNhom->setCurrentIndex(1);
    w->cboDSKhoi->setCurrentIndex(1);
    w->cmdOK_Click();
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi k JOIN TempDShocsinh t ON t.mahocsinh = k.MaHocSinh "
                    u"WHERE k.MaNhom = '02' AND t.khoilop = '11'"_s),
              PerGrade);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi"_s), PerGrade);
    // The bar ran to the number of pupils and is hidden again; no message,
    // and the dialog is open for the next take-over.
    EXPECT_EQ(w->prgImport->maximum(), PerGrade);
    EXPECT_EQ(w->prgImport->value(), PerGrade);
    EXPECT_TRUE(w->prgImport->isHidden());
    EXPECT_EQ(progress.steps, PerGrade);
    EXPECT_TRUE(Forms::isLoaded(w));

    // The same grade taken over into group 01 adds nobody. Group 02 keeps its 25 rows, the total
    // stays at 25, and no message appears.
    w->cboDSNhom->setCurrentIndex(0);
    w->cmdOK_Click();
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi WHERE MaNhom = '02'"_s), PerGrade);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi"_s), PerGrade);
    EXPECT_TRUE(messages().shown().isEmpty());

    // Cancel unloads the dialog.
    w->cmdCancel_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
}

TEST_F(NhomKhoiWindowTest, AFailedTakeOverIsReportedAndWritesNothing)
{
    frmNhomKhoi* w = Forms::get<frmNhomKhoi>();
    ASSERT_TRUE(w->blLoaded);
    // The trigger aborts the insert of the grade-10 pupil with the last code, so rows are written
    // before the failure. A count of 0 afterwards shows that the whole take-over is undone.
    const QString last = listCodes(u"10"_s).last();
    YearConnection.execute(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON exmDangKyThi WHEN NEW.MaHocSinh = '%1' "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(last));
    messages().expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu (trùng khoá hoặc thiếu dữ liệu liên quan).<ie><bo Đóng>"_s);
    w->cmdOK_Click();
    // The message title names the window and the handler that failed.
    EXPECT_EQ(messages().last().title, u"frmNhomKhoi-cmdOK_Click"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi"_s), 0);
    // The bar is hidden again and the dialog stays open after the failure.
    EXPECT_TRUE(w->prgImport->isHidden());
    EXPECT_TRUE(Forms::isLoaded(w));
}

} // namespace
