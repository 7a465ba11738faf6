/*
 * Implements the print-preview widget VP, which draws one page of the document at a time in a
 * scroll area and also manages the printer list and output to a printer, a PDF file or an RTF
 * file. Page sizes are in twips. pixelsPerTwip() turns the zoom mode into a scale that
 * updateScrollBars() and paintEvent() both use, so a zoom, page or size change calls both again.
 * Printing goes through preparePrinter(), an optional dialog and printTo(), which sends file
 * output to savePdf and all other output to printDocument.
 */
#include "platform/print/VP.h"

#include "platform/print/VPPaper.h"
#include "platform/print/VPRender.h"
#include "platform/print/VPRtfWriter.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {
constexpr int kGap = 16;   // pixels around the page

// A function-local static shared by every VP; when it is set, PrintDoc calls it instead of
// QPrintDialog, and a false return cancels printing.
std::function<bool(QPrinter&)>& printDialogForTest()
{
    static std::function<bool(QPrinter&)> dialog;
    return dialog;
}
} // namespace

VP::VP(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(u"VP"_s);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // The printer list is filled at construction, so a current printer is chosen before any output
    // call.
    refreshPrinters();
}

VP::~VP() = default;

// ---- preview -------------------------------------------------------------

void VP::setZoom(int percent)
{
    // Setting a percentage also leaves page-width or whole-page mode.
    m_zoom = std::clamp(percent, 10, 800);
    m_zoomMode = ZoomPercent;
    updateScrollBars();
    viewport()->update();
}

void VP::setZoomMode(int mode)
{
    // Any value other than the two fitting modes falls back to ZoomPercent.
    m_zoomMode = mode == ZoomPageWidth || mode == ZoomWholePage ? mode : int(ZoomPercent);
    updateScrollBars();
    viewport()->update();
}

int VP::PreviewPage() const
{
    // m_previewPage can be out of range after the document shrinks, so it is clamped when read; 0
    // means there is no page.
    if (PageCount() == 0)
        return 0;
    return std::clamp(m_previewPage, 1, PageCount());
}

void VP::setPreviewPage(int page)
{
    const int before = PreviewPage();
    // Values below 1 become 1; the upper bound applies only when pages exist, so a page set before
    // the document fills is kept.
    m_previewPage = std::max(1, page);
    if (PageCount() > 0)
        m_previewPage = std::min(m_previewPage, PageCount());
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // The signal compares the clamped page before and after, so stepping past the last page emits
    // nothing.
    if (PreviewPage() != before)
        emit previewPageChanged(PreviewPage());
}

double VP::pixelsPerTwip() const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    // There are 1440 twips to the inch: at 100 % and 96 dpi the scale is 96 / 1440 ≈ 0.0667, so a
    // page 11906 twips wide is about 794 px.
    const double percent = m_zoom / 100.0 * dpi / 1440.0;
    const int n = PreviewPage();
    if (m_zoomMode == ZoomPercent || n == 0)
        return percent;
    const QSizeF size = page(n).size;
    // The fitting modes ignore m_zoom and size the page to the viewport minus a gap on both sides;
    // the 0.001 floor keeps the scale positive when the viewport is smaller than the gaps.
    const double byWidth = (viewport()->width() - 2.0 * kGap) / size.width();
    if (m_zoomMode == ZoomPageWidth)
        return std::max(byWidth, 0.001);
    const double byHeight = (viewport()->height() - 2.0 * kGap) / size.height();
    return std::max(std::min(byWidth, byHeight), 0.001);
}

void VP::updateScrollBars()
{
    const int n = PreviewPage();
    if (n == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const double s = pixelsPerTwip();
    const QSizeF size = page(n).size * s;
    const QSize view = viewport()->size();
    // The range is the scaled page plus both gaps minus the view: a 794 px page in a 700 px view
    // gives 794 + 32 − 700 = 126, and a page that fits gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width())) + 2 * kGap - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) + 2 * kGap - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void VP::documentReset()
{
    // This only resets state; it neither recomputes the scroll bars nor repaints, which
    // documentChanged() does.
    m_previewPage = 1;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void VP::documentChanged()
{
    updateScrollBars();
    viewport()->update();
}

void VP::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int n = PreviewPage();
    if (n == 0)
        return;
    const double s = pixelsPerTwip();
    const QSizeF size = page(n).size;
    const QSizeF px = size * s;
    // A page narrower than the viewport is centred; a wider one starts at the gap and moves with
    // the horizontal scroll bar.
    const double x0 = std::max<double>(kGap, (viewport()->width() - px.width()) / 2.0) - horizontalScrollBar()->value();
    const double y0 = kGap - verticalScrollBar()->value();
    const QRectF paper(x0, y0, px.width(), px.height());
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(paper, Qt::white);
    p.translate(x0, y0);
    // After the translate and scale, the painter works in twips from the page's top-left corner,
    // and the clip keeps renderPage inside the paper.
    p.scale(s, s);
    p.setClipRect(QRectF(QPointF(0, 0), size));
    renderPage(p, *this, n);
}

void VP::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void VP::mouseReleaseEvent(QMouseEvent* event)
{
    // A left click emits zoomStep only while a page is shown, and the event is still passed on.
    if (event->button() == Qt::LeftButton && PreviewPage() > 0)
        emit zoomStep();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void VP::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+PageDown and Ctrl+PageUp step pages through setPreviewPage's clamping; without Ctrl
        // the keys go to the scroll area.
        if (event->key() == Qt::Key_PageDown) {
            setPreviewPage(PreviewPage() + 1);
            return;
        }
        if (event->key() == Qt::Key_PageUp) {
            setPreviewPage(PreviewPage() - 1);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

QSize VP::sizeHint() const { return QSize(800, 600); }

void VP::setMousePointer(int code)
{
    switch (code) {
    case 1: viewport()->setCursor(Qt::ArrowCursor); break;
    case 2: viewport()->setCursor(Qt::CrossCursor); break;
    case 3: viewport()->setCursor(Qt::IBeamCursor); break;
    case 11: viewport()->setCursor(Qt::WaitCursor); break;
    case 13: viewport()->setCursor(Qt::BusyCursor); break;
    default:
        // Any unlisted code resets the cursor and is stored as 0.
        code = 0;
        viewport()->unsetCursor();
        break;
    }
    m_mousePointer = code;
}

// ---- printers ------------------------------------------------------------

QString VP::PdfPrinterName() { return u"Tessarin PDF"_s; }

void VP::refreshPrinters()
{
    m_systemPrinters = QPrinterInfo::availablePrinterNames();
    // The PDF entry is removed from the system list so Printers() lists it exactly once, at the
    // end.
    m_systemPrinters.removeAll(PdfPrinterName());
    // The current printer is kept while it still exists; otherwise the system default is chosen,
    // else the first system printer, else the PDF entry.
    if (m_currentPrinter.isEmpty() || !Printers().contains(m_currentPrinter)) {
        const QString def = QPrinterInfo::defaultPrinterName();
        m_currentPrinter = m_systemPrinters.contains(def) ? def
                           : m_systemPrinters.isEmpty()   ? PdfPrinterName()
                                                          : m_systemPrinters.first();
    }
}

QStringList VP::Printers() const { return m_systemPrinters + QStringList{PdfPrinterName()}; }

QString VP::PrinterName(int index) const
{
    const QStringList all = Printers();
    return index >= 0 && index < all.size() ? all.at(index) : QString();
}

bool VP::setCurrentPrinter(const QString& name)
{
    // A blank name keeps the current printer and counts as success.
    if (name.trimmed().isEmpty())
        return true;
    for (const QString& p : Printers())
        if (p.compare(name, Qt::CaseInsensitive) == 0) {
            m_currentPrinter = p;
            return true;
        }
    return false;
}

bool VP::PaperSizeSupported(int code) const
{
    if (!isPaperCode(code))
        return false;
    if (m_currentPrinter == PdfPrinterName())
        return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_currentPrinter);
    if (info.isNull())
        return false;
    const QList<QPageSize> sizes = info.supportedPageSizes();
    // A printer that lists no sizes, or that accepts custom sizes, accepts every paper code.
    if (sizes.isEmpty() || info.supportsCustomPageSizes())
        return true;
    // Dividing by 20 turns twips into points; a match within 3 points, upright or turned, is
    // enough.
    const QSizeF want = paperSize(code) / 20.0;   // points
    for (const QPageSize& s : sizes) {
        const QSizeF have = s.size(QPageSize::Point);
        const bool same = std::abs(have.width() - want.width()) < 3 && std::abs(have.height() - want.height()) < 3;
        const bool turned = std::abs(have.width() - want.height()) < 3 && std::abs(have.height() - want.width()) < 3;
        if (same || turned)
            return true;
    }
    return false;
}

// ---- output --------------------------------------------------------------

void VP::preparePrinter(QPrinter& printer) const
{
    // The PDF entry writes to a fixed file name in the documents folder, or in the home folder
    // when that location is unknown.
    if (m_currentPrinter == PdfPrinterName()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (dir.isEmpty())
            dir = QDir::homePath();
        printer.setOutputFileName(QDir(dir).filePath(u"Tessarin.pdf"_s));
    } else {
        printer.setPrinterName(m_currentPrinter);
    }
    // The layout comes from the first page only.
    if (PageCount() > 0)
        printer.setPageLayout(pageLayoutOf(page(1)));
}

bool VP::PrintDoc(bool showDialog)
{
    m_fileError = {};
    if (PageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // from and to stay 0 unless the dialog chose a page range or the current page.
    int from = 0;
    int to = 0;
    if (showDialog) {
        if (printDialogForTest()) {
            if (!printDialogForTest()(printer))
                return false;
        } else {
            QPrintDialog dialog(&printer, this);
            // setMinMax limits the page range the user can enter to the document's pages.
            dialog.setMinMax(1, PageCount());
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        } else if (printer.printRange() == QPrinter::CurrentPage) {
            from = to = PreviewPage();
        }
    }
    return printTo(printer, from, to);
}

bool VP::printTo(QPrinter& printer, int fromPage, int toPage)
{
    m_fileError = {};
    // The printer's own PDF output does not report a file it could not
    // write, and leaves it half written: the file is written here instead.
    if (!printer.outputFileName().isEmpty())
        return savePdf(*this, printer.outputFileName(), &m_fileError, fromPage, toPage);
    return printDocument(*this, printer, fromPage, toPage);
}

bool VP::SavePdf(const QString& path)
{
    return savePdf(*this, path, &m_fileError);
}

bool VP::ExportRtf(const QString& path)
{
    return writeRtf(*this, path, &m_fileError);
}

void VP::setPrintDialogForTest(std::function<bool(QPrinter&)> dialog)
{
    printDialogForTest() = std::move(dialog);
}
