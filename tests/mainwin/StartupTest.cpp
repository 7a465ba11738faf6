// The start-up sequence: the checks before the main window, then the chain
// that reopens the last working data over the settings store.
#include "mainwin/StartupSequence.h"

#include "data/CurrentExam.h"
#include "data/DataFixture.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "common/MainWindowCommands.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmLogin.h"
#include "mainwin/frmSeas.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/settings/RegistryStore.h"
#include "support/FailOnUnexpected.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The login as a test answers it; records what the program looked like then.
class FakeLoginHost : public DataHost
{
public:
    // Counts the logins. It records whether the splash form was still loaded and the year database
    // already open at that moment, and answers with the value set by the test.
    bool showLogin() override
    {
        ++logins;
        splashOpenAtLogin = Forms::find<frmAbout>() != nullptr;
        yearOpenAtLogin = YearConnection.isOpen();
        return answer;
    }
    // Keeps the last caption set, so the tests can check the title built from the opened file.
    void setCaption(const QString& c) override { caption = c; }

    bool answer = true;
    int logins = 0;
    bool splashOpenAtLogin = false;
    bool yearOpenAtLogin = false;
    QString caption;
};

class StartupTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        // The system connection is closed so that RunStartup has to open it itself.
        DataFixture::SetUp();
        SystemConnection.close();
        options.lockFile = tempFile(u"tessarin.lock"_s);
        options.appPath = appDir();
        options.systemLocale = [] { return QLocale::c(); };
        options.showSplash = false;
        options.loadMainWindow = [this]() -> QWidget* {
            ++mainWindowLoads;
            mainWindow = std::make_unique<QWidget>();
            return mainWindow.get();
        };
    }

    void TearDown() override
    {
        // The start-up lock is released first, so a later test's RunStartup is not taken for a
        // second copy.
        ReleaseStartupLock();
        setDataHost(nullptr);
        mainwin::MainWindowCommands::clear();
        for (QWidget* w : Forms::loaded())
            Forms::unload(w);
        Forms::deleteUnloaded();
        mainWindow.reset();
        DataFixture::TearDown();
    }

    // Acts on the window of class T once it is shown (inside its modal loop).
    template<class T>
    void whenShown(std::function<void(T*)> act)
    {
        // The timer is parented to mainWindowWatch, so it goes away with the fixture. It polls
        // every 20 ms because the window runs its own modal loop, and it stops before acting so
        // the action runs only once.
        auto* poll = new QTimer(mainWindowWatch.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            T* w = Forms::find<T>();
            if (w && w->isVisible()) {
                poll->stop();
                act(w);
            }
        });
        poll->start();
    }

    StartupOptions options;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<QObject> mainWindowWatch = std::make_unique<QObject>();
    int mainWindowLoads = 0;
};

} // namespace

TEST_F(StartupTest, ReopensTheLastWorkingDataFromTheSettingsStore)
{
    enum class Store { OwnKey, SiblingKey, Missing, EmptyValue };
    struct Case
    {
        const char* name;
        Store store;
        bool opened;
        int source;
    };
    // Source 1 is the program's own key, 2 the sibling key and 0 nothing found. An empty value is
    // still read from the own key, which gives source 1, but it opens nothing and asks for no
    // login.
    const Case cases[] = {
        {"own key", Store::OwnKey, true, 1},
        {"sibling key", Store::SiblingKey, true, 2},
        {"nothing stored", Store::Missing, false, 0},
        {"empty value", Store::EmptyValue, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data state and the whole Software key are wiped each round, so no case sees
        // another's stored path.
        testsupport::resetDataState();
        RegistryStore::removeKey(u"Software"_s);
        writeSchool({.pupils = 30, .pointRegistry = c.store == Store::OwnKey});
        if (c.store == Store::SiblingKey) {
            RegistryStore::setValue(SiblingRegistryKey, u"LastWorkingDB"_s, school().schoolDbPath);
            // The sibling key carries the school year under its Truong subkey, which gives the
            // CurrentSchoolYear of 2026-2027 checked below.
            RegistryStore::setValue(SiblingRegistryKey + u"/Truong"_s, u"Nienkhoa"_s, u"2026-2027"_s);
        } else if (c.store == Store::EmptyValue) {
            RegistryStore::setValue(OwnRegistryKey, u"LastWorkingDB"_s, QString());
        }
        // The values are synced before RunStartup reads the store.
        RegistryStore::sync();

        FakeLoginHost login;
        ScopedDataHost host(&login);
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        EXPECT_EQ(RunStartup(options), StartupResult::Running);

        EXPECT_TRUE(SystemConnection.isOpen());
        EXPECT_EQ(AppPath, appDir());
        EXPECT_EQ(RegistrySource, c.source);
        EXPECT_EQ(YearConnection.isOpen(), c.opened);
        EXPECT_EQ(SchoolConnection.isOpen(), c.opened);
        EXPECT_EQ(login.logins, c.opened ? 1 : 0);
        // No override cursor may be left behind whichever way start-up went.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.opened) {
            EXPECT_TRUE(login.yearOpenAtLogin);
            EXPECT_EQ(YearDbPath, school().yearDbPath);
            EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
            EXPECT_EQ(login.caption, u"Tessarin [Truong2026.brx]"_s);
            // Opening records the school-year file under the program's own key.
            EXPECT_EQ(RegistryStore::value(OwnRegistryKey, u"LastWorkingDB"_s).toString(),
                      school().yearDbPath);
        }
        // The lock is released each round so the next RunStartup is not refused.
        ReleaseStartupLock();
    }
}

TEST_F(StartupTest, ARefusedLoginClosesTheDataAgain)
{
    writeSchool({.pupils = 30});
    FakeLoginHost login;
    // The login is refused. The year and school databases are closed again and ExamDataStatus goes
    // back to 0, but the system database stays open.
    login.answer = false;
    ScopedDataHost host(&login);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    EXPECT_EQ(RunStartup(options), StartupResult::Running);
    EXPECT_EQ(login.logins, 1);
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_FALSE(SchoolConnection.isOpen());
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_TRUE(SystemConnection.isOpen());
}

TEST_F(StartupTest, TheSplashWaitsForAKeyBeforeTheDataIsOpened)
{
    writeSchool({.pupils = 30});
    FakeLoginHost login;
    ScopedDataHost host(&login);
    options.showSplash = true;
    bool splashWasUp = false;
    // The splash is closed with Space from inside its modal loop. The login is then reached with
    // the splash already gone.
    whenShown<frmAbout>([&splashWasUp](frmAbout* splash) {
        splashWasUp = true;
        QTest::keyClick(splash, Qt::Key_Space);
    });
    EXPECT_EQ(RunStartup(options), StartupResult::Running);
    EXPECT_TRUE(splashWasUp);
    EXPECT_EQ(login.logins, 1);
    EXPECT_FALSE(login.splashOpenAtLogin);
}

TEST_F(StartupTest, ChecksBeforeTheMainWindowEndTheProgram)
{
    // A second copy.
    {
        QLockFile other(options.lockFile);
        // Holding the lock with tryLock(0) makes RunStartup meet it as held by another copy.
        ASSERT_TRUE(other.tryLock(0));
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(u"Chương trình Tessarin đã được mở!<br>Bạn không thể mở chương trình hai lần cùng "
                                u"một lúc.<bo Đó&ng><ix>"_s);
        EXPECT_EQ(RunStartup(options), StartupResult::Ended);
        EXPECT_FALSE(SystemConnection.isOpen());
    }
    // A lock left behind by a copy that is no longer running does not count.
    {
        QFile stale(options.lockFile);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("4194303\ntessarin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        // The counting loader is swapped for one that returns null, so the run ends right after
        // the checks without counting a load. The counting loader is restored afterwards, which
        // keeps mainWindowLoads at 0 at the end.
        const auto counting = options.loadMainWindow;
        options.loadMainWindow = [] { return nullptr; };   // stop right after the checks
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        EXPECT_EQ(RunStartup(options), StartupResult::Ended);
        // No message is shown for the stale lock.
        EXPECT_EQ(messages->shown().size(), 0);
        options.loadMainWindow = counting;
        ReleaseStartupLock();
    }
    // A comma as the decimal separator: nothing is opened, the store untouched.
    {
        writeSchool({.pupils = 30});
        QFile store(RegistryStore::location());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        const QByteArray before = store.readAll();
        store.close();
        // The German locale uses a comma as its decimal separator, so start-up stops before
        // opening anything.
        options.systemLocale = [] { return QLocale(QLocale::German, QLocale::Germany); };
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(u"Bạn hãy đổi <b>dấu thập phân của hệ thống Windows<nb> sang dấu chấm "
                                u"<b>(.)<nb>!<bo Đó&ng><ii>"_s);
        EXPECT_EQ(RunStartup(options), StartupResult::Ended);
        EXPECT_FALSE(SystemConnection.isOpen());
        EXPECT_FALSE(SchoolConnection.isOpen());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        // The store file's bytes are identical to those read before the run.
        EXPECT_EQ(store.readAll(), before);
        options.systemLocale = [] { return QLocale::c(); };
    }
    EXPECT_EQ(mainWindowLoads, 0);
    EXPECT_TRUE(HasDecimalPoint(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_FALSE(HasDecimalPoint(QLocale(QLocale::Vietnamese, QLocale::Vietnam)));
}

TEST_F(StartupTest, AMissingOrForeignSystemDatabaseEndsTheProgram)
{
    struct Case
    {
        const char* name;
        const char* version;   // nullptr: no System.brx at all
        QString message;
        QByteArray content = {};   // a file of these bytes instead of the system database
    };
    const QString damaged = u"Tệp dữ liệu hệ thống <b>System.brx<nb> đã <b>bị lỗi<nb>"_s;
    // The intact system database is read once to build the cut-short case. An empty array results
    // if it cannot be read.
    const QByteArray whole = [this] {
        QFile f(systemDbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Case cases[] = {
        {"missing", nullptr, u"Dữ liệu đã bị <b>khoá<nb>, hãy liên hệ với <b>người quản trị<nb>!<bo Đồ&ng ý><ie>"_s},
        {"1.0", "1.0", u"Phiên bản của dữ liệu hệ thống <b>không tương thích<nb>"_s},
        {"3.0", "3.0", u"Phiên bản của dữ liệu hệ thống <b>không tương thích<nb>"_s},
        {"empty", "", u"Phiên bản của dữ liệu hệ thống <b>không tương thích<nb>"_s},
        // Damaged, not locked: each names its own fault.
        {"not a database", "", damaged, QByteArray(4096, 'x')},
        {"cut short", "", damaged, whole.left(whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, which becomes appPath, so a System.brx written by one
        // case does not reach another.
        const QString dir = tempFile(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        // Raw content takes precedence over a version. The missing case has neither, so no
        // System.brx is written at all.
        if (!c.content.isEmpty()) {
            QFile file(dir + u"/System.brx"_s);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        } else if (c.version) {
            const QString path = dir + u"/System.brx"_s;
            QFile::copy(systemDbPath(), path);
            // The copy is made owner-readable and writable so that its VersionDB can be updated.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            db::Connection copy = db::Connection::open(path);
            copy.execute(u"UPDATE mauExmInfo SET VersionDB = ?"_s, {QString::fromLatin1(c.version)});
            copy.close();
        }
        options.appPath = dir;
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(c.message);
        EXPECT_EQ(RunStartup(options), StartupResult::Ended);
        EXPECT_FALSE(SystemConnection.isOpen());
        EXPECT_EQ(mainWindowLoads, 0);
    }
}

TEST_F(StartupTest, AMainWindowThatFailsToLoadEndsTheProgram)
{
    writeSchool({.pupils = 30});
    FakeLoginHost login;
    ScopedDataHost host(&login);
    // A main window that fails to load ends the run before any login, and the school database is
    // left closed.
    options.loadMainWindow = [] { return nullptr; };
    EXPECT_EQ(RunStartup(options), StartupResult::Ended);
    EXPECT_EQ(login.logins, 0);
    EXPECT_FALSE(SchoolConnection.isOpen());
}

TEST_F(StartupTest, TheMainWindowHostsTheLoginAndFollowsTheData)
{
    // The real main window and login dialog; the operator types his password.
    writeSchool({.pupils = 30});
    // Clearing loadMainWindow makes RunStartup build the real main window and login dialog.
    options.loadMainWindow = {};
    whenShown<frmLogin>([](frmLogin* dlg) {
        dlg->txtUserName->setText(u"GiaoVu"_s);
        dlg->txtPassword->setText(u"giaovu123"_s);
        dlg->cmdDangNhap->click();
    });
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    EXPECT_EQ(RunStartup(options), StartupResult::Running);
    // The main window is taken into a unique_ptr so that it is deleted when the test ends.
    std::unique_ptr<frmSeas> main(frmSeas::instance());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(YearConnection.isOpen());
    EXPECT_EQ(CurrentUser, u"GiaoVu"_s);
    EXPECT_EQ(CurrentUserLevel, 1);
    EXPECT_EQ(main->windowTitle(), u"Tessarin [Truong2026.brx]"_s);
    // The menus follow the state reached: data open, no exam, a level-1 operator.
    EXPECT_TRUE(main->mnuMoDLthi->isEnabled());
    EXPECT_TRUE(main->mnuDongCSDLtruong->isEnabled());
    EXPECT_FALSE(main->mnuKhoitaoDLthi->isEnabled());
    EXPECT_FALSE(main->mn1User->isEnabled());
    // The main window's commands reach the login, new-exam and About windows.
    for (const char* window : {"frmLogin", "frmKhoitaoKythiMoi", "frmAbout", "AboutBrevant"})
        EXPECT_TRUE(mainwin::MainWindowCommands::hasOpener(QString::fromLatin1(window))) << window;
    // The registered main window is cleared before the unique_ptr deletes it at the end of the
    // scope.
    Forms::setMainWindow(nullptr);
}
