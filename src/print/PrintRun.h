#pragma once
// The print run every printout of the print window follows: the window
// (loaded when it is not), the page set-up (Before_Print), the document
// started, drawn and ended, page 1 shown and the page read-out written. A
// failure anywhere in it discards the document drawn so far, so the preview
// never shows a printout half drawn, and shows the printout's own failure
// message.
//
//   const printrun::PrintRun run{printrun::Readout::Tight,
//                                printrun::ErrorNumberFailure(this, u"PrintMain"_s)};
//   printrun::Print(run, [&](frmPrint& p) { DrawNotices(*p.VP, ...); });
//
// A report reads and checks its data before it calls Print: a refusal then
// leaves the shown document as it was.
#include <QString>

#include <functional>

class QWidget;
class VPDocument;
class frmPrint;

namespace printrun {

// The page read-out in the print window's page box: "Tr: 2/5", or, for the
// printouts that write a blank before the colon, "Tr : 2/5".
enum class Readout { Tight, Spaced };
QString PageReadoutText(Readout readout, int shown, int pages);

// Starts the document, draws body into it and ends it. Anything body throws
// discards the document (KillDoc: no page remains) and leaves DrawDocument.
void DrawDocument(VPDocument& doc, const std::function<void()>& body);

struct PrintRun
{
    Readout readout = Readout::Tight;
    // Shows the printout's failure message. Called while the failure is
    // being handled: CaptureError() reads it and `throw;` rethrows it.
    std::function<void()> failed;
    // Runs after Before_Print, before the document starts (a fixed page
    // layout, the owner's own steps); may be empty.
    std::function<void(frmPrint&)> prepare{};
    // The same message as `failed`, made by ErrorNumberFailure or
    // MessageFailure, or a function that holds nothing of the run, so that
    // the print window can keep it, for a `failed` that holds the run's own
    // state and cannot outlive the run. Empty when `failed` is itself one of
    // the two usual ones.
    std::function<void()> keptFailed{};
};

// The whole run into the print window: Before_Print, prepare, body drawn
// into the window's print control (DrawDocument), page 1 shown and the
// read-out written once the document has ended. True when it was drawn;
// after a failure the document is discarded (a failure before the document
// starts leaves the shown one as it was), `failed` has shown its message and
// the result is false.
bool Print(const PrintRun& run, const std::function<void(frmPrint&)>& body);

// Tests: the next print run fails as a drawing does, once its body has drawn
// and before the document ends, with a std::runtime_error of `description`
// (ASCII); an empty description takes back a failure not yet used.
void FailNextDrawingForTest(const QString& description);

// The usual failure messages: ShowErrorNumber with the error, the window and
// the procedure's name; or a fixed message under the product's name, with
// the error's reason beneath it. Both keep only texts, so that the print
// window can keep them too: Print hands them to it as the printout's failure
// message (frmPrint::PrintoutFailed), which the print button shows when the
// printout's file cannot be written. Other failure functions are not kept:
// such a run hands its message over in keptFailed.
std::function<void()> ErrorNumberFailure(const QWidget* window, const QString& procedure);
std::function<void()> MessageFailure(const QString& message);

} // namespace printrun
