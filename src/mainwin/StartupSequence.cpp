#include "mainwin/StartupSequence.h"

#include "anonymise/AnonymiseWindows.h"
#include "candidates/CandidateWindows.h"
#include "examday/ExamDayWindows.h"
#include "marks/MarksWindows.h"
#include "statistics/StatisticsWindows.h"
#include "summaries/SummariesWindows.h"
#include "transfer/TransferWindows.h"
#include "setup/SetupWindows.h"

#include "common/Messages.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamTables.h"
#include "data/PupilCodes.h"
#include "data/SchoolData.h"
#include "data/YearData.h"
#include "mainwin/AboutBrevant.h"
#include "mainwin/ExamPeriodWindows.h"
#include "common/MainWindowCommands.h"
#include "mainwin/OperatorWindows.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmKhoitaoKythiMoi.h"
#include "mainwin/frmLogin.h"
#include "mainwin/frmSeas.h"
#include "platform/db/Connection.h"
#include "print/frmOptPrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QLockFile>& startupLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString defaultLockFile()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u"/tessarin.lock"_s;
}

// True when this process now holds the lock; false when another running copy
// holds it. A lock left by a copy that is no longer running is taken over.
bool takeSingleCopyLock(const QString& path)
{
    ReleaseStartupLock();
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return true;   // the folder cannot hold the lock: the check cannot be made, the start goes on
        return false;
    }
    startupLock() = std::move(lock);
    return true;
}

} // namespace

QString SecondCopyMessage()
{
    return u"Chương trình "_s + ProductTitle()
        + u" đã được mở!<br>Bạn không thể mở chương trình hai lần cùng một lúc.<bo Đó&ng><ix>"_s;
}

QString DecimalSeparatorMessage()
{
    return u"Bạn hãy đổi <b>dấu thập phân của hệ thống Windows<nb> sang dấu chấm <b>(.)<nb>!<bo Đó&ng><ii>"_s;
}

QString SystemDatabaseLockedMessage()
{
    return u"Dữ liệu đã bị <b>khoá<nb>, hãy liên hệ với <b>người quản trị<nb>!<bo Đồ&ng ý><ie>"_s;
}

QString SystemDatabaseDamagedMessage()
{
    return u"Tệp dữ liệu hệ thống <b>System.brx<nb> đã <b>bị lỗi<nb>.<br>Bạn nên cài đặt lại phần mềm Tessarin, "
           u"sau đó thực hiện mở lại<b>!<nb><bo Đó&ng><ie>"_s;
}

QString SystemDataVersionMessage()
{
    return u"Phiên bản của dữ liệu hệ thống <b>không tương thích<nb> với phiên bản phần mềm.<br>Bạn nên cài đặt "
           u"lại phần mềm Tessarin, sau đó thực hiện mở lại<b>!<nb><bo Đó&ng><ie>"_s;
}

bool HasDecimalPoint(const QLocale& locale)
{
    // Computed at run time, as the system would format any decimal.
    volatile double five = 5.0;
    return locale.toString(five / 4.0) == u"1.25"_s;
}

bool SplashDisabledByEnvironment()
{
    const QByteArray value = qgetenv("TESSARIN_NO_SPLASH");
    return !value.isEmpty() && value != "0";
}

void ReleaseStartupLock()
{
    if (auto& lock = startupLock()) {
        lock->unlock();
        lock.reset();
    }
}

void RegisterStartupWindows()
{
    using mainwin::MainWindowCommands;
    using mainwin::OpenRequest;
    // Page set-up (print/)
    MainWindowCommands::setOpener(u"frmOptPrint"_s, [](const OpenRequest&) { frmOptPrint::ShowPageSetupCommand(); });
    // Login, new exam, version and About (mainwin/); the last two are shown
    // with no load-flag test.
    MainWindowCommands::setOpener(u"frmLogin"_s,
                                  [](const OpenRequest& r) { mainwin::OpenWindow<frmLogin>(r, &frmLogin::blLoad); });
    MainWindowCommands::setOpener(u"frmKhoitaoKythiMoi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmKhoitaoKythiMoi>(r, &frmKhoitaoKythiMoi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmAbout"_s, [](const OpenRequest& r) { frmAbout::ShowModal(r.frame); });
    MainWindowCommands::setOpener(u"AboutBrevant"_s, [](const OpenRequest& r) { AboutBrevant::ShowModal(r.frame); });
    RegisterOperatorWindows();
    RegisterExamPeriodWindows();
    // Each feature folder's registration, in layer order.
    RegisterSetupWindows();
    RegisterCandidateWindows();
    RegisterExamDayWindows();
    RegisterAnonymiseWindows();
    RegisterMarksWindows();
    RegisterSummariesWindows();
    RegisterStatisticsWindows();
    RegisterTransferWindows();
}

StartupResult RunStartup(const StartupOptions& options)
{
    if (!takeSingleCopyLock(options.lockFile.isEmpty() ? defaultLockFile() : options.lockFile)) {
        ShowMessage(ProductTitle(), SecondCopyMessage());
        return StartupResult::Ended;
    }

    // No regional-settings panel can be started for the user here: the
    // message says what to change, and the program stops.
    const QLocale locale = options.systemLocale ? options.systemLocale() : QLocale::system();
    if (!HasDecimalPoint(locale)) {
        ShowMessage(ProductTitle(), DecimalSeparatorMessage());
        ReleaseStartupLock();
        return StartupResult::Ended;
    }

    QWidget* mainWindow = nullptr;
    try {
        CurrentUserLevel = 0;
        AppPath = options.appPath.isEmpty() ? QCoreApplication::applicationDirPath() : options.appPath;
        const QString systemPath = AppPath + u"/System.brx"_s;

        if (!OpenJetConnection(systemPath, SystemConnection)) {
            // A file that is there and readable but no sound database is
            // damaged, not locked.
            const QFileInfo file(systemPath);
            const bool damaged = file.isFile() && file.isReadable() && !db::isDatabaseFile(systemPath);
            ShowMessage(ProductTitle(), damaged ? SystemDatabaseDamagedMessage() : SystemDatabaseLockedMessage());
            ReleaseStartupLock();
            return StartupResult::Ended;
        }
        if (GetDataVersion(systemPath, true, false) != DataVersion) {
            ShowMessage(ProductTitle(), SystemDataVersionMessage());
            SystemConnection.close();
            ReleaseStartupLock();
            return StartupResult::Ended;
        }

        InitCodeAlphabet();

        if (options.loadMainWindow) {
            mainWindow = options.loadMainWindow();
        } else {
            auto* w = new frmSeas;
            if (w->isLoadded)
                mainWindow = w;
            else
                delete w;
        }
        if (!mainWindow) {
            SystemConnection.close();
            ReleaseStartupLock();
            return StartupResult::Ended;
        }
        RegisterStartupWindows();
        // Maximised; without a window manager to do it, as large as the screen.
        if (QScreen* screen = mainWindow->screen())
            mainWindow->setGeometry(screen->availableGeometry());
        mainWindow->showMaximized();

        const bool splash = options.showSplash.value_or(!SplashDisabledByEnvironment());
        if (splash)
            frmAbout::ShowModal(mainWindow);

        BusyPointer busy;
        if (MoDLTruoc() && ReOpenData())
            MoDLNamHoc(CurrentSchoolYear);
    } catch (...) {
        // An unexpected error ends the start-up here; with the main window up
        // the program goes on without data.
        CaptureError();
        if (!mainWindow) {
            ReleaseStartupLock();
            return StartupResult::Ended;
        }
    }
    UpdateMenuState();
    return StartupResult::Running;
}
