/*
 * Runs one printout through the print window. Print gives the window its kept failure message,
 * calls Before_Print and the run's prepare step, then draws through DrawDocument, which ends the
 * document or kills it if anything throws. A test hook held in one static can make the next
 * drawing throw after its body has run. Print catches every exception and turns it into the run's
 * failed call and a false result.
 */
#include "print/PrintRun.h"

#include "common/Messages.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "print/frmPrint.h"

#include <optional>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace printrun {

namespace {

// Shared by all runs: FailNextDrawingForTest sets it, and the next Print takes it with
// std::exchange, so an injected failure fires only once.
std::optional<QString>& pendingFault()
{
    static std::optional<QString> fault;
    return fault;
}

struct ErrorNumberShown
{
    QString title; // the window's name and the procedure, or the product's name
    void operator()() const { ShowErrorTitled(title, CaptureError()); }
};

struct MessageShown
{
    QString message;
    void operator()() const { ShowQueryError(message); }
};

// The failure function, when it is one that may outlive the run.
std::function<void()> keptFailure(const std::function<void()>& failed)
{
    // target<T>() is non-null only when the function holds exactly that type, so a lambda that
    // captures the run's state yields an empty function and the window keeps nothing.
    if (failed.target<ErrorNumberShown>() || failed.target<MessageShown>())
        return failed;
    return {};
}

} // namespace

QString PageReadoutText(Readout readout, int shown, int pages)
{
    return (readout == Readout::Spaced ? u"Tr : "_s : u"Tr: "_s) + QString::number(shown) + u'/'
        + QString::number(pages);
}

void DrawDocument(VPDocument& doc, const std::function<void()>& body)
{
    // StartDoc is called outside the try, so if it throws there is no document to kill.
    doc.StartDoc();
    try {
        if (body)
            body();
        doc.EndDoc();
    } catch (...) {
        doc.KillDoc();
        throw;
    }
}

bool Print(const PrintRun& run, const std::function<void(frmPrint&)>& body)
{
    try {
        frmPrint* p = Forms::get<frmPrint>();
        p->PrintoutFailed = run.keptFailed ? run.keptFailed : keptFailure(run.failed);
        p->Before_Print(*p->VP);
        if (run.prepare)
            run.prepare(*p);
        DrawDocument(*p->VP, [&] {
            if (body)
                body(*p);
            // The fault is thrown inside the body, so DrawDocument kills the document before it
            // ends.
            if (std::optional<QString> fault = std::exchange(pendingFault(), std::nullopt))
                throw std::runtime_error(fault->toStdString());
        });
        p->VP->setPreviewPage(1);
        p->txtPage->setText(PageReadoutText(run.readout, p->VP->PreviewPage(), p->VP->PageCount()));
        return true;
    } catch (...) {
        // failed is called inside the catch block, so the CaptureError it makes can still see the
        // current exception.
        if (run.failed)
            run.failed();
        else
            CaptureError();
        return false;
    }
}

void FailNextDrawingForTest(const QString& description)
{
    pendingFault() = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
}

std::function<void()> ErrorNumberFailure(const QWidget* window, const QString& procedure)
{
    // The title as ShowErrorNumber makes it, taken while the window lives.
    return ErrorNumberShown{window ? WindowName(window) + u'-' + procedure : ProductTitle()};
}

std::function<void()> MessageFailure(const QString& message)
{
    return MessageShown{message};
}

} // namespace printrun
