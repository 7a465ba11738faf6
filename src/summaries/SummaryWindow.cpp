/*
 * The shared body of the room and group summary windows. setUp, called once the derived window's
 * form is built, wires the toolbar, dresses the labels and grid, and runs the first load.
 * Load_Data asks the derived window for its choice (currentChoice) and hands it to summaryview,
 * which reads and shows the summary. isLoaded is reset by every load. Preview sets the window's
 * report code and prints through a reader that the print window calls again on each redraw.
 */
#include "summaries/SummaryWindow.h"

#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "print/ReportState.h"

#include <QStyle>

using namespace Qt::StringLiterals;

SummaryWindow::SummaryWindow(QWidget* parent, Kind kind)
    : QWidget(parent),
      kind_(std::move(kind))
{
}

void SummaryWindow::setUp(const summaryview::SummaryControls& controls, QAction* preview, QAction* option,
                          QAction* exit)
{
    // Closing the window hides it instead of deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    controls_ = controls;
    // A public copy of the six statistics labels, the same pointers that controls_ holds.
    lblSoths = controls.lblSoths;
    SetUpToolbarButtons(this,
                        {
                            {preview, ToolbarPicture::Printer},
                            {option, QStyle::SP_FileDialogContentsView},
                            {exit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { Toolbar1_ButtonClick(key); });

    const HourglassCursor busy;
    // Cleared before the first load; Load_Data sets it from the outcome.
    isLoaded = false;
    summaryview::DressWindow(this, controls_, kind_.title, kind_.titleSize);
    Load_Data();
}

bool SummaryWindow::Load_Data()
{
    const HourglassCursor busy;
    std::optional<Choice> choice;
    try {
        choice = currentChoice();
    } catch (...) {
        // currentChoice may throw; the message shows the error number, then its reason escaped so
        // it is not read as message markup.
        const ErrorInfo e = CaptureError();
        ShowMessage(ProductTitle(),
                    QString::number(e.number) + msgbox::escapeMarkup(ErrorReason(e)) + u"<bo Đóng><ie>"_s);
        isLoaded = false;
        return false;
    }
    if (!choice) {
        // With no choice, an empty set of figures clears what an earlier load showed.
        summaryview::ShowFigures(controls_, {});
        isLoaded = false;
        return false;
    }
    // The flag follows every load, a reload in place included.
    isLoaded = summaryview::LoadAndShow(controls_, kind_.scope, choice->groupCode, choice->groupName, choice->room);
    return isLoaded;
}

bool SummaryWindow::PrintDiemPhong()
{
    // The reader runs again each time the print window redraws, so it copies the window as it is
    // at that moment.
    return summaryprint::PrintMarkSummary([this] { return summaryview::ReadForPrint(controls_, kind_.printKind); });
}

void SummaryWindow::Toolbar1_ButtonClick(const QString& key)
{
    if (key == u"Preview"_s) {
        // Set before printing so the print window redraws under this window's code.
        CurrentReportCode = kind_.reportCode;
        PrintDiemPhong();
    } else if (key == u"Option"_s) {
        openChooser();
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
    }
}

void SummaryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    summaryview::ShowMaximisedWithoutButtons(this);
}
