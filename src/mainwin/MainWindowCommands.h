#pragma once
// How the main window's commands reach the windows they open.
//
// A command of the main window checks its guard, closes the child windows
// where it must, sets the report code and the other shared values, and then
// asks for its window by the window's class name:
//
//   OpenRequest r{u"frmChonLopthi"_s, ShowMode::ModalOwned, frame};
//   r.reportInfor = 1;
//   MainWindowCommands::open(r);
//
// Each window is plugged in once, at start-up, by the code that knows its
// class:
//
//   MainWindowCommands::setOpener(u"frmChonLopthi"_s, [](const OpenRequest& r) {
//       if (r.reportInfor) frmChonLopthi::p_ReportInfor = *r.reportInfor;   // read by the load
//       OpenWindow<frmChonLopthi>(r, &frmChonLopthi::isLoaded);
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
#include <optional>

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
    // Public values of the target that its load reads: set before the load.
    std::optional<qint16> reportInfor{};       // frmChonLopthi.p_ReportInfor
    std::optional<qint16> reportType{};        // frmChonKhoithi.p_ReportType
    // What the group-and-subject chooser opens after the choice
    // (NhomMonthiPurpose): set after a successful load, before the show.
    std::optional<qint16> nhomMonthiPurpose{};
};

using Opener = std::function<void(const OpenRequest&)>;

class MainWindowCommands
{
public:
    // Plugs a window (or a command's work) in under its name, replacing the
    // one there; an empty opener removes it.
    static void setOpener(const QString& name, Opener opener);
    // Plugs it in only when nothing is plugged in under the name yet.
    static void setDefaultOpener(const QString& name, Opener opener);
    static bool hasOpener(const QString& name);
    // Runs the opener of request.window; false when none is plugged in.
    static bool open(const OpenRequest& request);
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
