#pragma once
// How the main window's commands reach the windows they open.
//
// A command of the main window checks its guard, closes the child windows
// where it must, sets the shared values of the layers below (the report code,
// ReportScopeEnabled), and then asks for its window by the window's class
// name, naming itself as the command:
//
//   MainWindowCommands::open(OpenRequest{u"frmChonLopthi"_s, ShowMode::ModalOwned, frame, u"mnuKetquaThiOfLop"_s});
//
// Each window is plugged in once, at start-up, by the registration function
// of the folder that owns it; RegisterStartupWindows (StartupSequence.h)
// calls every one of them and is the only list. The opener sets the values of
// its own window that the main window cannot name, from the command that
// asked, so the main window never includes a feature's header:
//
//   MainWindowCommands::setOpener(u"frmChonLopthi"_s, [](const OpenRequest& r) {
//       if (r.command == u"mnuKetquaThiOfLop"_s)
//           frmChonLopthi::p_ReportInfor = 1;   // read by the load
//       else if (r.command == u"mnuDSDiemthiOfLop"_s)
//           frmChonLopthi::p_ReportInfor = 2;
//       OpenWindow<frmChonLopthi>(r, &frmChonLopthi::isLoaded);
//   });
//   MainWindowCommands::setOpener(u"frmNhomMonthi"_s, [](const OpenRequest& r) {
//       OpenWindow<frmNhomMonthi>(r, &frmNhomMonthi::isLoaded, [&r](frmNhomMonthi*) {
//           NhomMonthiPurpose = r.command == u"mn3Nhapdiem"_s ? 3 : 1;   // after the load, before the show
//       });
//   });
//
// The three commands of the main window whose work is not a window of their
// own (opening other school data, backing up and locking the exam) are
// plugged in the same way under the command's name ("mnuMoCSDLtruong",
// "mnuBackupDulieu", "mnuKhoasoKythi"); the main window has checked their
// guards before it calls them.
#include "platform/forms/Forms.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>

namespace mainwin {

enum class ShowMode {
    Modal,        // modal, no owner named
    ModalOwned,   // modal, the main window named as owner
    Child,        // modeless child window of the main window's frame
};

struct OpenRequest
{
    QString window;                  // class name of the target ("frmChonLopthi"), or a command's name
    ShowMode show = ShowMode::Modal;
    QWidget* frame = nullptr;        // the main window
    QString command{};               // the menu item that asked ("mnuKetquaThiOfLop"); empty when none did
};

using Opener = std::function<void(const OpenRequest&)>;

class MainWindowCommands
{
public:
    // Plugs a window (or a command's work) in under its name, replacing the
    // one there; an empty opener removes it.
    static void setOpener(const QString& name, Opener opener);
    static bool hasOpener(const QString& name);
    // Runs the opener of request.window; false when none is plugged in.
    static bool open(const OpenRequest& request);
    // Unplugs every opener (tests).
    static void clear();
};

// Shows a loaded window as the request asks: modally (waiting until it is
// closed or hidden), modally with the main window as owner, or as a child
// window of the main window's frame (returning at once).
void ShowOpenedWindow(QWidget* window, const OpenRequest& request);

// The usual opening: loads T, and when its load flag is true runs afterLoad
// (the values read only after the load) and shows it; otherwise unloads it
// again (its load has shown its own message). Returns whether it was shown.
template<class T, class Flag>
bool OpenWindow(const OpenRequest& request, Flag T::*loadFlag, const std::function<void(T*)>& afterLoad = {})
{
    T* w = Forms::get<T>();
    if (!static_cast<bool>(w->*loadFlag)) {
        Forms::unload(w);
        return false;
    }
    if (afterLoad)
        afterLoad(w);
    ShowOpenedWindow(w, request);
    return true;
}

// A window shown with no load-flag test: showing it loads it.
template<class T>
void OpenWindow(const OpenRequest& request)
{
    ShowOpenedWindow(Forms::get<T>(), request);
}

} // namespace mainwin
