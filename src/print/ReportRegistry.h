#pragma once
// How the print window reaches the windows above it.
//
// The print window draws a report again (after a change of page set-up or
// for an RTF export) through the routine registered under the report code in
// force, shows a report's dialog again when it closes, and re-opens a
// statistics report's chooser from its scope button. The windows that own
// those routines live in higher folders, so they register them here, once
// (at start-up or when they load); a later registration under the same code
// replaces the earlier one.
//
//   reports::registerRedraw<frmChonNhom>(ReportCode::RoomLists, [](frmChonNhom& f) { f.PrintDSPhongthi(); });
//   reports::registerReshowOnClose<frmInMauPhieuBaoThi>(ReportCode::ExamNotices,
//                                                        [](frmInMauPhieuBaoThi& f) { f.show(); });
//   reports::registerScopeChooser(ReportCode::ClassResults, [] { ... p_ReportInfor = 1; exec, owned ... });
//   reports::registerUnloadOnClose<frmChonMonthi>();
//   reports::setChildWindowHost([mdi](QWidget* w) { ... add w to the MDI area, maximised ... });
//
// The typed forms bind a routine to the loaded instance of its window class:
// while that window is not loaded (Forms::find gives nothing) the routine is
// not run, so a report whose owner has been closed draws nothing.
#include "platform/forms/Forms.h"
#include "print/ReportCode.h"

#include <functional>
#include <utility>

class QWidget;

namespace reports {

// ---- Drawing a report again ----------------------------------------------
// `available` tells whether the routine can run now (its owner is loaded);
// an empty `available` means always.
void registerRedraw(ReportCode code, std::function<bool()> available, std::function<void()> redraw);
template<class T, class F>
void registerRedraw(ReportCode code, F&& redraw)
{
    registerRedraw(
        code, [] { return Forms::find<T>() != nullptr; },
        [fn = std::forward<F>(redraw)] {
            if (T* owner = Forms::find<T>())
                fn(*owner);
        });
}
void unregisterRedraw(ReportCode code);
// Whether a routine is registered under the code and can run now.
bool canRedraw(ReportCode code);
// Runs the routine of the code; false when there is none or it cannot run.
bool redraw(ReportCode code);

// ---- Closing the print window ---------------------------------------------
// What closing the print window does besides closing it, by the report code
// in force at that moment.
enum class ClosingAction {
    CloseAlone,         // the window that owns the report stays as it is
    ShowOwnerAgain,     // the report's dialog is shown again (its registered routine)
    CloseAllChildren,   // every child window of the main window closes
};
ClosingAction closingActionFor(ReportCode code);

// The routine that shows a report's dialog again when the print window
// closes under a code whose action is ShowOwnerAgain.
void registerReshowOnClose(ReportCode code, std::function<void()> reshow);
template<class T, class F>
void registerReshowOnClose(ReportCode code, F&& reshow)
{
    registerReshowOnClose(code, [fn = std::forward<F>(reshow)] {
        if (T* owner = Forms::find<T>())
            fn(*owner);
    });
}
// Runs it; false when nothing is registered under the code.
bool reshowOnClose(ReportCode code);

// The routine that the print window's Exit button runs after the window has
// closed, under the code (the mark-slip selection is shown again, modally).
void registerAfterExit(ReportCode code, std::function<void()> routine);
bool runAfterExit(ReportCode code);

// Windows unloaded, each only when it is loaded, in the order registered,
// when the print window is asked to close (the statistics choosers).
void registerUnloadOnClose(std::function<QWidget*()> findLoaded);
template<class T>
void registerUnloadOnClose()
{
    registerUnloadOnClose([]() -> QWidget* { return Forms::find<T>(); });
}
void unloadRegisteredOnClose();

// ---- The scope button ------------------------------------------------------
// Re-opens the chooser of a statistics report (IsStatisticsReport).
void registerScopeChooser(ReportCode code, std::function<void()> showChooser);
bool showScopeChooser(ReportCode code);

// ---- Showing the print window ---------------------------------------------
// The main window places the print window in its multiple-document area,
// maximised and without a control box. Without a host the print window
// shows itself as a window of its own.
void setChildWindowHost(std::function<void(QWidget*)> host);
bool showAsChildWindow(QWidget* window);

// Forgets every registration (tests).
void clearRegistrations();

} // namespace reports
