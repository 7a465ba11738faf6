// Leaving the program, or the data, while the mark-entry window holds
// unsaved marks: the window asks, and "Xem lại" keeps the window, its marks
// and its chooser, and with them the program and its data; no quit question
// follows. Answered otherwise, the shut-down goes on and asks.
#include "mainwin/frmSeas.h"

#include "common/MainWindowCommands.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "examday/ExamDayWindows.h"
#include "examday/frmNhomMonthi.h"
#include "mainwin/ExamPeriodWindows.h"
#include "mainwin/MainWindowState.h"
#include "marks/MarkEntryFixture.h"
#include "marks/MarksWindows.h"
#include "marks/frmNhapDSBD.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString SaveQuestion = u"Bạn có muốn ghi lại các thay đổi đã thực hiện không?"_s;
const QString QuitQuestion = u"Có chắc chắn <b>thoát khỏi<nb> chương trình không?"_s;
const QString OpenDataQuestion = u"Lệnh mở CSDL năm học nhà trường sẽ đóng CSDL năm học hiện thời lại."_s;
const QString LockQuestion = u"Lệnh Khóa sổ Kỳ thi sẽ Xóa dữ liệu của kỳ thi hiện thời."_s;

// Each test gets a freshly built main window on top of the mark-entry fixture, which supplies the
// year connection, the scripted messages() and the mark() lookup used below.
class UnsavedWorkTest : public testsupport::MarkEntryFixture
{
protected:
    // The base SetUp runs first, and a fatal failure in it stops the rest, because an ASSERT there
    // only returns from the base call. The shared main-window state is reset before the frame is
    // built so nothing from an earlier test reaches it. The three registrations give the commands
    // their window openers. Showing the frame and updating the menus enables them for the
    // fixture's open exam.
    void SetUp() override
    {
        MarkEntryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetMainWindowState();
        main = std::make_unique<frmSeas>();
        ASSERT_TRUE(main->isLoadded);
        RegisterExamDayWindows();
        RegisterMarksWindows();
        RegisterExamPeriodWindows();
        main->resize(1200, 900);
        main->show();
        main->UpdateMenuState();
    }

    // Every window except the frame is unloaded before the frame is destroyed, so no working
    // window outlives it. The command table is cleared before the frame goes, and the unloaded
    // widgets are deleted only after it.
    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != main.get())
                Forms::unload(w);
        mainwin::MainWindowCommands::clear();
        main.reset();
        Forms::deleteUnloaded();
        ResetMainWindowState();
        MarkEntryFixture::TearDown();
    }

    // "Nhập điểm Thi", the chooser's "Chọn" on group 01 and TOAN.
    frmNhapDSBD* openMarkEntry()
    {
        // The chooser is shown modally inside RunCommand, so its choice is queued on a zero timer
        // and runs from the chooser's own event loop; the ASSERT_NE inside the lambda only leaves
        // the lambda.
        QTimer::singleShot(0, [] {
            frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>();
            ASSERT_NE(chooser, nullptr);
            chooser->cboMonThi->setCurrentIndex(chooser->cboMonThi->findText(u"Toán"_s));
            chooser->cmdChon->click();
        });
        main->RunCommand(u"mn3Nhapdiem"_s);
        // Null when the choice did not open the mark window; callers assert on it.
        return Forms::find<frmNhapDSBD>();
    }

    static qint64 count(const QString& table)
    {
        // The table name is joined straight into the SQL, so only fixed table names are passed.
        return YearConnection.scalar(u"SELECT COUNT(*) FROM "_s + table).toLongLong();
    }

    std::unique_ptr<frmSeas> main;
};

TEST_F(UnsavedWorkTest, AWindowThatKeepsItsMarksKeepsTheProgramAndItsDataOpen)
{
    dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);
    frmNhapDSBD* w = openMarkEntry();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QPointer<frmNhomMonthi> chooser = Forms::find<frmNhomMonthi>();
    ASSERT_FALSE(chooser.isNull());
    // Typing "7" goes into the grid's current cell, which the test expects to be row 1, column 2;
    // that cell is the HS01 mark checked through mark() below.
    grid::FlexGrid* g = w->vsfDSDiem;
    QTest::keyClicks(g, u"7"_s);
    ASSERT_TRUE(w->isModified);
    ASSERT_EQ(g->TextMatrix(1, 2), u"7"_s);

    // Every way out that closes the windows first; the lock is an
    // administrator's.
    CurrentUserLevel = 0;
    // One way of leaving the program or its data, with the question the command asks before it
    // reaches the windows, if it asks one.
    struct Way
    {
        const char* name;
        QString askedFirst; // the command's own question, answered yes
        std::function<void()> leave;
    };
    // The last two entries ask their own question first; locking also needs the level 0 set just
    // above.
    const Way ways[] = {
        {"Thoát", {}, [&] { main->mn1Exit->trigger(); }},
        {"the toolbar's Exit", {}, [&] { main->Button(u"Exit"_s)->trigger(); }},
        {"the close box", {}, [&] { EXPECT_FALSE(main->close()); }},
        {"closing the school data", {}, [&] { main->RunCommand(u"mnuDongCSDLtruong"_s); }},
        {"opening other school data", OpenDataQuestion, [&] { main->RunCommand(u"mnuMoCSDLtruong"_s); }},
        {"locking the exam", LockQuestion, [&] { main->mnuKhoasoKythi_Click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A yes to the command's own question lets it go on to close the windows, which is where
        // the save question comes from.
        if (!way.askedFirst.isEmpty())
            messages().expectMessage(way.askedFirst, msgbox::ResultYes);
        messages().expectMessage(SaveQuestion, msgbox::ResultCancel); // "Xem lại"; no quit question follows
        way.leave();
        // After "Xem lại" nothing may have moved: the frame, the mark window with its typed 7, the
        // chooser, both connections and the open exam all stay. The six registration rows and the
        // still empty HS01 mark show that nothing was locked or saved.
        EXPECT_TRUE(Forms::isLoaded(main.get()));
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(Forms::find<frmNhapDSBD>(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isModified);
        EXPECT_EQ(g->TextMatrix(1, 2), u"7"_s);
        EXPECT_TRUE(Forms::isLoaded(chooser)) << "the window's chooser stays for its \"other\"";
        EXPECT_TRUE(YearConnection.isOpen());
        EXPECT_TRUE(SchoolConnection.isOpen());
        EXPECT_EQ(ExamDataStatus, 1);
        EXPECT_EQ(count(u"exmDangKyThi"_s), 6);
        EXPECT_EQ(mark(u"HS01"_s), QString());
    }

    // Saved at the window's question, the shut-down goes on and asks.
    messages().expectMessage(SaveQuestion, msgbox::ResultYes);
    messages().expectMessage(QuitQuestion, msgbox::ResultNo);
    main->mn1Exit->trigger();
    EXPECT_EQ(mark(u"HS01"_s), u"7"_s);
    EXPECT_TRUE(Forms::isLoaded(main.get()));
    // Only the frame is left loaded, so the mark window and its chooser were closed before the
    // quit question was asked.
    EXPECT_EQ(Forms::loaded(), QList<QWidget*>{main.get()});
}

} // namespace
