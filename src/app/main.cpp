// Tessarin's entry point: the application object, Qt's own texts in
// Vietnamese (Qt's translation when installed, else the program's own), then
// the start-up sequence (single copy, decimal separator, System.brx, main
// window, splash, the last working data and the login); the main window's
// event loop runs the rest.
//
// Environment:
//   TESSARIN_SETTINGS    the settings file (the registry stand-in) to use
//   TESSARIN_NO_SPLASH   set (not "0"): the splash does not wait for a key or
//                        click, for scripted runs
#include "common/Localization.h"
#include "common/ProgressWindow.h"
#include "data/SchoolData.h"
#include "mainwin/StartupSequence.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    QApplication::setOrganizationName(QStringLiteral("Kalvoro"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARIN_APP_VERSION));

    // Qt's dialogs and buttons speak Vietnamese; numbers keep the system's
    // locale, whose decimal point the start-up checks.
    InstallQtTranslations(app);

    // Long work shows its progress on screen.
    ProgressWindow progress;
    ProgressScope progressShown(progress);

    if (RunStartup() != StartupResult::Running) {
        CloseAllConnections();
        return 1;
    }
    const int result = QApplication::exec();
    // However the event loop ended, the databases are closed (and their lock
    // markers released) while the program is still whole.
    CloseAllConnections();
    ReleaseStartupLock();
    return result;
}
