/*
 * Tests the main frame frmSeas: its caption, menus and toolbar, the rules that enable them, the
 * guards on each command, the request every command hands to its window opener, closing the data
 * or the program, and where the print window stands. The fixture replaces the openers of the
 * listed windows with a recorder. The recorder logs each OpenRequest together with the shared
 * report code, the report scope and whether a frmWorking window was still loaded at that moment.
 * Tests set the shared exam state through openExam, then run commands by name, by action or by
 * toolbar key, and read the log. Shared data, exam, report and main-window state are reset both
 * before and after each test because these globals outlive the frame.
 */
#include "mainwin/frmSeas.h"

#include "common/MainWindowCommands.h"
#include "common/WindowPlumbing.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "mainwin/MainWindowState.h"
#include "mainwin/StartupSequence.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "print/ReportState.h"
#include "print/frmOptPrint.h"
#include "print/frmPrint.h"
#include "sample-school/SampleSchool.h"
#include "support/FailOnUnexpected.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

// A working window of the program standing in for the ones the commands close.
class frmWorking : public QWidget
{
};

// A child window of the window area: maximised as the program's working
// windows show themselves, or at the size it was given.
class frmChild : public QWidget
{
public:
    // True by default, so the child behaves like the program's working windows; set it to false
    // before showing to keep the size it was given.
    bool maximised = true;

protected:
    // The base handler runs first, and the window is then maximised without a control box each
    // time it is shown.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (maximised)
            ShowMaximisedWithoutControlBox(this);
    }
};

// What the plugged-in windows were asked for, with the shared values they
// found when they were asked.
struct Opened
{
    OpenRequest request;
    // The value of CurrentReportCode at the moment the opener ran, so a test sees what the command
    // set before opening its window.
    ReportCode reportCode = ReportCode::NoReport;
    bool reportScope = false;
    // False means the command had already closed the child windows when it opened its own.
    bool workingWindowLoaded = false;
};

class frmSeasTest : public ::testing::Test
{
protected:
    // The recorders are plugged in after the program's openers so that they replace them for these
    // names. The lock and backup commands are plugged in by their menu names, so those commands
    // are logged as well.
    void SetUp() override
    {
        resetState();
        main = std::make_unique<frmSeas>();
        ASSERT_TRUE(main->isLoadded);
        // The program's openers, then stand-ins for every window of a command.
        RegisterStartupWindows();
        for (const char* name :
             {"frmLogin", "frmDSKythi", "frmKhoitaoKythiMoi", "frmChonKythi", "frmTTKythiHienthoi", "frmExamTimer",
              "frmQTND", "frmChangePW", "frmAbout", "AboutBrevant", "frmChonPhongthi", "frmDSNhomThi",
              "frmPhancongMonthi", "frmReg", "frmNHDSHS", "frmNhomKhoi", "frmDanhSBD", "frmPhongthi",
              "frmChonNhomthi", "frmChonNhom", "frmInmauTheoDoiThi", "frmInMauPhieuBaoThi", "frmNhomMonthi",
              "frmTuibaithi", "frmChonNMinTuibaithi", "frmNhapPhachBT", "frmChonNhomInPhach", "frmKeyPhachCreation",
              "frmIndiemTuibaithi", "frmTonghopDiemthi", "frmOpenKeyPhach", "frmChonLopthi", "frmChonNhomph",
              "frmChonphieudiem", "frmChonMonthi", "frmChonKhoithi", "frmTimkiemHStheoDiem", "frmExportSoDiem",
              "frmExportDaunam", "mnuMoCSDLtruong", "mnuBackupDulieu", "mnuKhoasoKythi"})
            plugIn(QString::fromLatin1(name));
    }

    // The command table is cleared first, which drops the recorders that capture this fixture, and
    // only then are the windows and the frame torn down.
    void TearDown() override
    {
        MainWindowCommands::clear();
        for (QWidget* w : Forms::loaded())
            if (w != main.get())
                Forms::unload(w);
        main.reset();
        Forms::deleteUnloaded();
        resetState();
    }

    static void resetState()
    {
        ResetSchoolDataState();
        ResetCurrentExamState();
        ResetReportState();
        ResetMainWindowState();
    }

    // The recorder only logs what it is asked for; no window is created.
    void plugIn(const QString& name)
    {
        MainWindowCommands::setOpener(name, [this](const OpenRequest& r) {
            opened.push_back(Opened{r, CurrentReportCode, ReportScopeEnabled,
                                    Forms::find<frmWorking>() != nullptr});
        });
    }

    // School-year data open with an exam at the stage.
    void openExam(int stage, int dataType = 0, int level = 0)
    {
        // A new year file is created in the test's temporary folder, and its name "Truong2004.brx"
        // is what the captions show.
        YearDbPath = dir.file(u"Truong2004.brx"_s);
        YearConnection = db::Connection::open(YearDbPath, db::Connection::OpenMode::Create);
        // Status 1 is an open exam, as the guard tests use it; 0 means no exam, and the program
        // treats 2 as unknown.
        ExamDataStatus = 1;
        CurrentExam.ExamCode = u"KT01"_s;
        CurrentExam.ExamDate = u"15/05/2005"_s;
        CurrentExam.ExamStatus = quint8(stage);
        CurrentExam.ExamDataType = quint8(dataType);
        // Level 0 passes the administrator checks and higher levels fail them, as the guard tests
        // show.
        CurrentUserLevel = quint8(level);
        // The menus are recomputed from the new state; without this, menu-driven checks would see
        // the old rules.
        main->UpdateMenuState();
    }

    QAction* item(const char* name) { return main->findChild<QAction*>(QString::fromLatin1(name)); }

    testsupport::TempDir dir;
    std::unique_ptr<frmSeas> main;
    std::vector<Opened> opened;
};

// Without data the caption is only the program name, even when an exam is given. With data it adds
// the file name in brackets, and with an exam also "[code:date]". The file name is taken from both
// Windows and POSIX paths.
TEST(MainWindowCaption, ThreeForms)
{
    EXPECT_EQ(MainWindowCaption(false, u"D:\\Data\\Truong2004.brx"_s, true, u"KT01"_s, u"15/05/2005"_s),
              u"Tessarin"_s);
    EXPECT_EQ(MainWindowCaption(true, u"D:\\Data\\Truong2004.brx"_s, false, u"KT01"_s, u"15/05/2005"_s),
              u"Tessarin [Truong2004.brx]"_s);
    EXPECT_EQ(MainWindowCaption(true, u"/home/school/data/Truong2004.brx"_s, true, u"KT01"_s, u"15/05/2005"_s),
              u"Tessarin [Truong2004.brx][KT01:15/05/2005]"_s);
}

TEST_F(frmSeasTest, LoadPreparesTheMessageHostAndTheHelpFile)
{
    EXPECT_TRUE(MessageBoxHost::IsPrepared());
    EXPECT_EQ(MessageBoxHost::OwnerWindow(), main.get());
    EXPECT_EQ(Forms::mainWindow(), main.get());
    EXPECT_EQ(frmSeas::instance(), main.get());
    EXPECT_EQ(&dataHost(), static_cast<DataHost*>(main.get()));
    EXPECT_TRUE(dialogs::ApplicationHelpFile().endsWith(u"/TSN.HLP"_s));
    EXPECT_EQ(main->windowTitle(), u"Tessarin"_s);

    // A host registered before the main window (a test's) stays in place.
    main.reset();
    EXPECT_FALSE(hasDataHost());
    DataHost standIn;
    ScopedDataHost scope(&standIn);
    main = std::make_unique<frmSeas>();
    EXPECT_EQ(&dataHost(), &standIn);
}

TEST_F(frmSeasTest, CaptionFollowsTheDataState)
{
    openExam(1);
    main->RefreshCaption();
    EXPECT_EQ(main->windowTitle(), u"Tessarin [Truong2004.brx][KT01:15/05/2005]"_s);
    ExamDataStatus = 0;
    main->RefreshCaption();
    EXPECT_EQ(main->windowTitle(), u"Tessarin [Truong2004.brx]"_s);
}

TEST_F(frmSeasTest, FrameHasItsMenusToolbarAndHiddenMenu)
{
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{u"&Hệ thống"_s, u"Chuẩn &bị thi"_s, u"&Xử lý thi"_s, u"&Công cụ"_s,
                                   u"&Trợ giúp"_s}));

    QStringList keys;
    for (QAction* a : main->tbrToolbarMain->actions())
        keys << a->objectName();
    EXPECT_EQ(keys, (QStringList{u"Login"_s, u"OpenCSDL"_s, u"InitExam"_s, u"OpenExam"_s, u"Timer"_s,
                                 u"Optional"_s, u"InputMark"_s, u"Total"_s, u"Find"_s, u"CloseExam"_s, u"Help"_s,
                                 u"Exit"_s}));
    EXPECT_EQ(main->Button(u"Find"_s)->toolTip(), u"Tim kiem hoc sinh"_s);

    // Every element of the rule tables exists, and no two commands share a shortcut.
    for (int i = 0; i < menu::CommandCount; ++i)
        EXPECT_NE(main->RuleElement(menu::Cmd(i)), nullptr) << menu::CommandName(menu::Cmd(i)).toStdString();
    // Every action carrying a shortcut is collected, and a repeat means two commands share a key.
    QSet<QKeySequence> shortcuts;
    for (QAction* a : main->findChildren<QAction*>()) {
        if (a->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(shortcuts.contains(a->shortcut())) << a->shortcut().toString().toStdString();
        shortcuts.insert(a->shortcut());
    }
    EXPECT_EQ(main->mnuKhoasoKythi->shortcut(), QKeySequence(u"Ctrl+S"_s));
    EXPECT_EQ(main->mn5Content->shortcut(), QKeySequence(Qt::Key_F1));

    // The hidden menu is not in the menu bar, but its shortcut works in the frame.
    EXPECT_FALSE(main->menuBar()->actions().contains(main->mnuChuyensangPhongkhac->menuAction()));
    EXPECT_TRUE(main->actions().contains(main->mnuHsChuyensangPhongkhac));
    EXPECT_EQ(main->mnuHsChuyensangPhongkhac->shortcut(), QKeySequence(u"Ctrl+Y"_s));
}

TEST_F(frmSeasTest, MenusFollowTheRules)
{
    // Without data only the commands outside the rules can be chosen.
    for (int i = 0; i < menu::CommandCount; ++i)
        EXPECT_FALSE(main->RuleElement(menu::Cmd(i))->isEnabled()) << menu::CommandName(menu::Cmd(i)).toStdString();
    for (QAction* a : {main->mnuMoCSDLtruong, main->mn1Exit, main->mn5Content, main->mn5About,
                       main->Button(u"OpenCSDL"_s), main->Button(u"Help"_s), main->Button(u"Exit"_s)})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // At stage 4, data type 0 and level 1, mark entry is enabled, while the total and registration
    // are not, for this level and stage.
    openExam(4, 0, 1);
    EXPECT_TRUE(main->mn3Nhapdiem->isEnabled());
    EXPECT_TRUE(main->Button(u"InputMark"_s)->isEnabled());
    EXPECT_FALSE(main->mnuTonghopDiemthi->isEnabled());
    EXPECT_FALSE(main->Button(u"Total"_s)->isEnabled());
    EXPECT_FALSE(main->mn2Reg->isEnabled());

    // the free function reaches the main window too
    CurrentUserLevel = 0;
    UpdateMenuState();
    EXPECT_TRUE(main->Button(u"Total"_s)->isEnabled());
}

TEST_F(frmSeasTest, ExamOpenGuardRefusesWithoutAnExam)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(
        u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s);
    main->RunCommand(u"mnuDSNhomThi"_s);
    EXPECT_TRUE(opened.empty());

    // an exam state the program does not know: nothing happens, no message
    ExamDataStatus = 2;
    main->RunCommand(u"mnuDSNhomThi"_s);
    EXPECT_TRUE(opened.empty());
}

TEST_F(frmSeasTest, NoExamGuardNamesTheExam)
{
    openExam(1);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // With an exam open, each of the three exam-opening commands is refused with a message naming
    // KT01.
    for (const char* cmd : {"mnuKhoitaoDLthi", "mnuMoDLthi", "mnuDSKythi"}) {
        messages->expectMessage(u"Chương trình <b>đang làm việc với kỳ thi KT01<nb>.<br>Không thể thực hiện "
                                u"được lệnh này!<bo Đó&ng><ix>"_s);
        main->RunCommand(QString::fromLatin1(cmd));
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(frmSeasTest, CommandsCheckTheLevelAndStageWhenTriggeredDirectly)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // At level 2 these commands open nothing even when run directly, so each checks the level
    // itself and not only the menu state.
    openExam(4, 0, 2);
    main->RunCommand(u"mnuTonghopDiemthi"_s);
    main->tbrToolbarMain_ButtonClick(u"Total"_s);
    main->RunCommand(u"mn3Nhapdiem"_s);
    main->RunCommand(u"mn1User"_s);
    EXPECT_TRUE(opened.empty());

    // Ctrl+Y follows the room adjustment: stage 2 and administrators only.
    CurrentExam.ExamStatus = 2;
    main->RunCommand(u"mnuHsChuyensangPhongkhac"_s);
    EXPECT_TRUE(opened.empty());
    CurrentUserLevel = 0;
    main->RunCommand(u"mnuHsChuyensangPhongkhac"_s);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].request.window, u"frmChonPhongthi"_s);
    CurrentExam.ExamStatus = 4;
    main->RunCommand(u"mnuHsChuyensangPhongkhac"_s);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(frmSeasTest, DataTypeGuards)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // With data type 1, registration refuses without a message, while the pupil import opens as a
    // child window.
    openExam(2, 1);
    main->RunCommand(u"mn2Reg"_s);   // pupils of the school only: silent
    EXPECT_TRUE(opened.empty());
    main->RunCommand(u"mn21NhapDSHS"_s);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].request.window, u"frmNHDSHS"_s);
    EXPECT_EQ(opened[0].request.show, ShowMode::Child);

    // At stage 5 with data type 0 the pupil list names the wrong type; with no exam it gives the
    // other message. Neither adds to the log.
    CurrentExam.ExamStatus = 5;
    CurrentExam.ExamDataType = 0;
    messages->expectMessage(u"Kiểu dữ liệu kỳ thi không phù hợp với chức năng này.<ix><bo Đóng>"_s);
    main->RunCommand(u"mn4DSHS"_s);
    ExamDataStatus = 0;
    messages->expectMessage(u"Không có dữ liệu kỳ thi nào được mở.<ix><bo Đóng>"_s);
    main->RunCommand(u"mn4DSHS"_s);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(frmSeasTest, CommandsPrepareTheirWindows)
{
    struct Case
    {
        const char* item;
        int stage;
        int dataType;
        const char* window;
        ShowMode show;
        // Because the report state is reset before each case, NoReport here also means the command
        // set no code.
        ReportCode reportCode; // NoReport: left as it was
        bool scope;
        // The window must be closed before the opener runs, so the expected workingWindowLoaded
        // value is the negation of this flag.
        bool closesChildren;
    };
    using R = ReportCode;
    const Case cases[] = {
        {"mn2Print", 2, 0, "frmChonNhom", ShowMode::Modal, R::RoomLists, false, false},
        {"mnuTTChiTietThi", 3, 0, "frmNhomMonthi", ShowMode::Modal, R::NoReport, false, true},
        {"mnuInMakhoaTuiBthi", 3, 0, "frmChonNMinTuibaithi", ShowMode::ModalOwned, R::BagLockCodes, false, false},
        {"mn3Nhapdiem", 4, 0, "frmNhomMonthi", ShowMode::Modal, R::NoReport, false, true},
        {"mnuTinhtrangthiLop", 5, 0, "frmChonLopthi", ShowMode::Modal, R::ClassAttendance, false, true},
        {"mnuKetquaThiOfLop", 5, 0, "frmChonLopthi", ShowMode::ModalOwned, R::ClassResults, true, true},
        {"mnuDSDiemthiOfLop", 5, 0, "frmChonLopthi", ShowMode::ModalOwned, R::ClassMarkList, true, true},
        {"mnuCluongKQdoCaclop", 5, 0, "frmChonKhoithi", ShowMode::ModalOwned, R::ClassPassQuality, true, true},
        {"mn4Find", 5, 1, "frmTimkiemHStheoDiem", ShowMode::Child, R::NoReport, false, true},
        {"mn1PrinterInfo", 1, 0, "frmOptPrint", ShowMode::Modal, R::PageSetupAlone, false, false},
    };
    // frmOptPrint is not in the SetUp list, so it is plugged in here for the page set-up case.
    plugIn(u"frmOptPrint"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    openExam(1);
    CurrentExam.KeyPhach = 1;   // an exam with paper bags and codes, without a key
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        CurrentExam.ExamStatus = quint8(c.stage);
        CurrentExam.ExamDataType = quint8(c.dataType);
        // Each case starts from a reset report state, a loaded frmWorking and an empty log, so its
        // single entry belongs to this command alone.
        ResetReportState();
        Forms::get<frmWorking>();
        opened.clear();

        main->RunCommand(QString::fromLatin1(c.item));

        ASSERT_EQ(opened.size(), 1u);
        const Opened& o = opened.front();
        EXPECT_EQ(o.request.window, QString::fromLatin1(c.window));
        EXPECT_EQ(o.request.show, c.show);
        EXPECT_EQ(o.request.frame, main.get());
        EXPECT_EQ(o.reportCode, c.reportCode);
        EXPECT_EQ(o.reportScope, c.scope);
        EXPECT_EQ(o.workingWindowLoaded, !c.closesChildren);
        // the command tells the window's opener which of its uses is asked for
        EXPECT_EQ(o.request.command, QString::fromLatin1(c.item));
    }
}

TEST_F(frmSeasTest, PageSetupOpensTheDialogOnItsOwn)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // A sample school of 20 pupils gives page set-up real data to read. frmOptPrint keeps the
    // program's opener here, so a real modal dialog appears.
    SampleSchoolOptions options;
    options.dir = dir.path();
    options.pupils = 20;
    const SampleSchoolResult school = writeSampleSchool(options);
    ASSERT_TRUE(school.ok) << school.error.toStdString();
    SchoolConnection = db::Connection::open(school.schoolDbPath);
    YearConnection = db::Connection::open(school.yearDbPath);
    YearDbPath = school.yearDbPath;
    CurrentUserLevel = 2;
    main->UpdateMenuState();
    ASSERT_TRUE(main->mn1PrinterInfo->isEnabled());

    bool shown = false;
    bool loaded = false;
    // The timer runs inside the dialog's event loop, records that it was loaded and rejects it so
    // trigger returns. If no frmOptPrint is modal, shown stays false.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<frmOptPrint*>(QApplication::activeModalWidget())) {
            shown = true;
            loaded = dlg->isLoad;
            static_cast<QDialog*>(dlg)->reject();
        }
    });
    main->mn1PrinterInfo->trigger();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(CurrentReportCode, ReportCode::PageSetupAlone);
}

TEST_F(frmSeasTest, CreatingAnExamRefreshesTheMenusAfterTheDialog)
{
    openExam(1);
    ExamDataStatus = 0;
    main->UpdateMenuState();
    // This opener plays the dialog that creates the exam, changing the status while it runs.
    MainWindowCommands::setOpener(u"frmKhoitaoKythiMoi"_s, [](const OpenRequest&) {
        ExamDataStatus = 1;   // the dialog created the exam
        CurrentExam.ExamStatus = 1;
    });
    ASSERT_TRUE(main->mnuKhoitaoDLthi->isEnabled());
    main->Button(u"InitExam"_s)->trigger();
    // The menus change only if the command refreshes them after its opener returns.
    EXPECT_FALSE(main->mnuKhoitaoDLthi->isEnabled());
    EXPECT_TRUE(main->mnuDSNhomThi->isEnabled());
}

TEST_F(frmSeasTest, LockChecksLevelAndExamButNotTheStage)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    openExam(3);
    // the menu's path follows the rules: the lock belongs to stage 5
    main->RunCommand(u"mnuKhoasoKythi"_s);
    EXPECT_TRUE(opened.empty());
    // the exam-stage dialog's hard lock works at any stage, for administrators
    main->mnuKhoasoKythi_Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].request.window, u"mnuKhoasoKythi"_s);
    CurrentUserLevel = 1;
    main->mnuKhoasoKythi_Click();
    EXPECT_EQ(opened.size(), 1u);

    // Without an exam, both the lock and the backup are refused, with messages that differ in
    // their markup.
    ExamDataStatus = 0;
    CurrentUserLevel = 0;
    messages->expectMessage(
        u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s);
    main->mnuKhoasoKythi_Click();
    messages->expectMessage(u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh "
                            u"này<b>!<nb><bo Đó&ng><ix>"_s);
    main->RunCommand(u"mnuBackupDulieu"_s);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(frmSeasTest, ClosingTheSchoolDataClosesWindowsAndConnections)
{
    openExam(2);
    SchoolConnection = db::Connection::open(dir.file(u"Truong.brx"_s), db::Connection::OpenMode::Create);
    main->RefreshCaption();
    QPointer<frmWorking> working = Forms::get<frmWorking>();

    // Triggering the close command closes the working window and both connections, clears the exam
    // status and shows the bare caption.
    main->mnuDongCSDLtruong->trigger();

    EXPECT_TRUE(working.isNull() || !Forms::isLoaded(working));
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_FALSE(SchoolConnection.isOpen());
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);   // kept until other data is opened
    EXPECT_EQ(main->windowTitle(), u"Tessarin"_s);
    EXPECT_FALSE(main->mnuDongCSDLtruong->isEnabled());
    EXPECT_FALSE(main->Button(u"Login"_s)->isEnabled());

    // the data layer closes the data the same way through its host
    openExam(2);
    dataHost().setCaption(u"Tessarin [Truong2004.brx]"_s);
    EXPECT_EQ(main->windowTitle(), u"Tessarin [Truong2004.brx]"_s);
    dataHost().closeData();
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_EQ(main->windowTitle(), u"Tessarin"_s);
}

TEST_F(frmSeasTest, VersionAndAboutWindowsAreOwnedByTheMainWindow)
{
    // The recorders are dropped and the program's openers registered again, so the real version
    // and about dialogs appear.
    MainWindowCommands::clear(); // the program's openers, not the stand-ins
    RegisterStartupWindows();
    for (QAction* item : {main->mnuPhienbanPhanmem, main->mn5About}) {
        SCOPED_TRACE(item->objectName().toStdString());
        QWidget* owner = nullptr;
        // Each dialog is caught on its own event loop; its parent shows who owns it, and reject
        // ends the trigger.
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                owner = dlg->parentWidget();
                dlg->reject();
            }
        });
        item->trigger();
        EXPECT_EQ(owner, main.get());
    }
}

TEST_F(frmSeasTest, ToolbarOptionalDoesNothingAndHelpOpensTheContents)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // The "Optional" key has no command, so nothing is logged and no message appears.
    main->tbrToolbarMain_ButtonClick(u"Optional"_s);
    EXPECT_TRUE(opened.empty());

    // no help is installed beside the test program: the user is told so
    messages->expectMessage(u"Chưa cài đặt phần trợ giúp"_s);
    main->Button(u"Help"_s)->trigger();
}

// The exit command first closes the working windows and then asks. No keeps the frame and the year
// connection. Yes unloads the frame, closes the connection and releases the message host.
TEST_F(frmSeasTest, ClosingAsksAndStaysOpenOnNo)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    openExam(2);
    QPointer<frmWorking> working = Forms::get<frmWorking>();
    const QString question = u"Có chắc chắn <b>thoát khỏi<nb> chương trình không?<by &Có><bn &Không><iq>"_s;

    messages->expectMessage(question, msgbox::ResultNo);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(Forms::isLoaded(main.get()));
    // The working window is gone even though the answer was No, so the windows are closed before
    // the question is asked.
    EXPECT_TRUE(working.isNull() || !Forms::isLoaded(working));   // the other windows are gone already
    EXPECT_TRUE(YearConnection.isOpen());

    // the exit command and the toolbar ask the same single question
    messages->expectMessage(question, msgbox::ResultNo);
    main->Button(u"Exit"_s)->trigger();
    EXPECT_TRUE(Forms::isLoaded(main.get()));

    messages->expectMessage(question, msgbox::ResultYes);
    main->mn1Exit->trigger();
    EXPECT_FALSE(Forms::isLoaded(main.get()));
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_FALSE(MessageBoxHost::IsPrepared());
}

} // namespace

// A report printed from a window of the area, the print window closed
// again: the window below stands as it stood, maximised or not.
TEST_F(frmSeasTest, ClosingThePrintWindowLeavesTheWindowBelowAsItStood)
{
    main->show();
    // Without school data the page set-up's reads say so; not this test's concern.
    ScriptedMessageScope messages([](const QString&) {});
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised);
        CurrentReportCode = ReportCode::ExamDayRecords; // its print window closes alone
        auto* w = Forms::get<frmChild>();
        w->maximised = maximised;
        w->resize(300, 200);
        // ShowOpenedWindow puts the window into its own sub-window of the frame's window area,
        // where the following lines look for it.
        mainwin::ShowOpenedWindow(w, OpenRequest{u"frmChild"_s, ShowMode::Child, main.get()});
        QApplication::processEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_TRUE(sub);
        ASSERT_EQ(sub->isMaximized(), maximised);
        // The sub-window's geometry is kept so it can be compared once the print window has gone.
        const QRect before = sub->geometry();

        // Getting the print window shows it and makes it the active sub-window, which the next
        // assertion checks.
        frmPrint* p = Forms::get<frmPrint>();
        QApplication::processEvents();
        ASSERT_EQ(main->mdiArea->activeSubWindow(), p->parentWidget());
        p->button(u"Exit"_s)->trigger();
        QApplication::processEvents();

        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(sub->isMaximized(), maximised);
        EXPECT_EQ(sub->geometry(), before);
        EXPECT_EQ(main->mdiArea->activeSubWindow(), sub);
        // Unloading the window lets the next pass get a fresh frmChild with the other setting.
        Forms::unload(w);
    }
}

TEST_F(frmSeasTest, ThePrintWindowStandsMaximisedInTheWindowAreaWithoutAControlBox)
{
    main->show();
    // Without school data the page set-up's reads say so; not this test's concern.
    ScriptedMessageScope messages([](const QString&) {});
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(p);
    auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget());
    ASSERT_TRUE(sub) << "the print window is a window of its own";
    EXPECT_EQ(sub->mdiArea(), main->mdiArea);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(main->mdiArea->activeSubWindow(), sub);
    // None of the title-bar buttons or the system menu may be present, so the print window can
    // only be left through its own Exit.
    const Qt::WindowFlags flags = sub->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint));
    // It fills the window area, under the main window's menu and toolbar.
    EXPECT_EQ(sub->geometry(), main->mdiArea->viewport()->rect());
}
