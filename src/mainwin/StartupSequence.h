#pragma once
// The program's start-up, from the checks before any window to the login on
// the data the user last worked on:
//
//   1. a second running copy is refused (a lock file in the user's runtime
//      folder, held for the whole run);
//   2. the system's decimal separator must be a point (1.25 written with the
//      system locale); otherwise the user is told to change it and the
//      program stops;
//   3. System.brx beside the program is opened and its data version checked;
//   4. the code alphabet is built, the main window loaded and shown, and the
//      splash shown until a key or a click (skipped when the environment
//      variable TESSARIN_NO_SPLASH is set to anything but "0" or empty, for
//      tests and scripted runs);
//   5. under the busy pointer the last working data is reopened: MoDLTruoc,
//      then ReOpenData, then MoDLNamHoc with its login, each only when the
//      step before succeeded;
//   6. the menus are brought up to date.
//
// RunStartup() returns Running when the main window is up (the caller then
// runs the event loop) and Ended when the program is to stop.
#include <QLocale>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

struct StartupOptions
{
    // The single-copy lock file; empty: <runtime folder>/tessarin.lock.
    QString lockFile;
    // The program folder, where System.brx lies; empty: the executable's folder.
    QString appPath;
    // The locale whose decimal separator is checked; empty: QLocale::system().
    std::function<QLocale()> systemLocale;
    // Whether the splash waits for a key or a click; unset: unless
    // TESSARIN_NO_SPLASH is set.
    std::optional<bool> showSplash;
    // Loads the main window and returns it when its load succeeded (nullptr
    // otherwise); empty: a new frmSeas.
    std::function<QWidget*()> loadMainWindow;
};

enum class StartupResult { Ended, Running };

StartupResult RunStartup(const StartupOptions& options = {});

// Whether the environment asks to skip the splash's wait.
bool SplashDisabledByEnvironment();

// The messages of the checks before the main window.
QString SecondCopyMessage();
QString DecimalSeparatorMessage();
QString SystemDatabaseLockedMessage();
// A System.brx that is there and can be read but is not a sound database.
QString SystemDatabaseDamagedMessage();
QString SystemDataVersionMessage();

// Whether the locale writes 5/4 as "1.25".
bool HasDecimalPoint(const QLocale& locale);

// Releases the single-copy lock the start-up took (at the end of the run,
// and between runs in tests).
void ReleaseStartupLock();

// Plugs every window and command work that the main window's commands open
// into MainWindowCommands: the only list of openers. Each folder contributes
// through its own registration function (RegisterOperatorWindows,
// RegisterExamPeriodWindows, ...). The start-up calls it once the main window
// is loaded; a test that builds the main window alone calls it itself.
void RegisterStartupWindows();
