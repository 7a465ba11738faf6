/*
 * Draws a document's pages with QPainter in twips and sends them to a printer or into PDF bytes.
 * renderPage paints fills, then lines, then texts, then the running header and footer on top.
 * printDocument scales twips to the printer's logical resolution, while pdfBytes sets the writer
 * to 1440 dpi; both set each page's layout before that page starts, so pages of mixed size or
 * orientation keep their own.
 */
#include "platform/print/VPRender.h"

#include "platform/print/VPDocument.h"
#include "platform/print/VPPaper.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

void drawRunningText(QPainter& painter, const VPDocument& doc, const Page& page, const QString& text, bool header)
{
    if (text.trimmed().isEmpty())
        return;
    FontTable& fonts = doc.fonts();
    const int font = page.headerFont;
    // With no '|' the whole text is centred; otherwise the parts are left, centre and right, so
    // "A|B" leaves the right part empty and parts past the third are dropped.
    const QStringList parts = text.split(u'|');
    QString left, centre, right;
    if (parts.size() == 1) {
        centre = parts[0];
    } else {
        left = parts.value(0);
        centre = parts.value(1);
        right = parts.value(2);
    }
    const bool caps = fonts.capitals(font);
    // The header's baseline sits one ascent below headerMargin; the footer's sits one descent
    // above footerMargin from the bottom edge.
    const double baseline = header ? page.headerMargin + fonts.ascent(font)
                                   : page.size.height() - page.footerMargin - fonts.descent(font);
    const double l = page.marginLeft;
    const double r = page.size.width() - page.marginRight;
    painter.setFont(fonts.font(font));
    painter.setPen(QColor(Qt::black));
    auto draw = [&](QString s, int where) {
        if (s.isEmpty())
            return;
        if (caps)
            s = s.toUpper();
        // Measured after the change to capitals, so centred and right-aligned text are placed by
        // what is drawn.
        const double w = fonts.width(font, s);
        // Example: with l 1440, r 10440 and w 2000 the centre part starts at 4940.
        const double x = where == 0 ? l : where == 1 ? (l + r - w) / 2.0 : r - w;
        painter.drawText(QPointF(x, baseline), s);
    };
    draw(left, 0);
    draw(centre, 1);
    draw(right, 2);
}

} // namespace

void renderPage(QPainter& painter, const VPDocument& doc, int number)
{
    // Pages are numbered from 1; an out-of-range number draws nothing.
    if (number < 1 || number > doc.PageCount())
        return;
    const Page& page = doc.page(number);
    const PageItemLists items = page.items();
    FontTable& fonts = doc.fonts();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (const FillItem& f : items.fills)
        painter.fillRect(f.rect, QColor::fromRgba(f.color));

    for (const LineItem& l : items.lines) {
        QPen pen(QColor::fromRgba(l.color), l.pen);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(l.line);
    }

    // Font and pen are set only when they change; font -1 and penSet false make the first text set
    // both.
    int font = -1;
    QRgb color = 0;
    bool penSet = false;
    for (const TextItem& t : items.texts) {
        if (t.font != font) {
            font = t.font;
            painter.setFont(fonts.font(font));
        }
        if (!penSet || t.color != color) {
            color = t.color;
            painter.setPen(QColor::fromRgba(color));
            penSet = true;
        }
        painter.drawText(t.pos, t.text);
    }

    drawRunningText(painter, doc, page, doc.pageHeader(number), true);
    drawRunningText(painter, doc, page, doc.pageFooter(number), false);
    painter.restore();
}

QPageLayout pageLayoutOf(const Page& page)
{
    // The paper in its own orientation, in points; a landscape page turns it.
    const double w = page.size.width() / 20.0;
    const double h = page.size.height() / 20.0;
    // QPageSize takes the upright size; the orientation follows from whether the page is wider
    // than tall, and FuzzyMatch lets a near standard size be matched.
    const QSizeF upright(std::min(w, h), std::max(w, h));
    const QPageSize size(upright, QPageSize::Point, paperName(page.paperSize), QPageSize::FuzzyMatch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

bool printDocument(const VPDocument& doc, QPrinter& printer, int fromPage, int toPage)
{
    const int count = doc.PageCount();
    if (count == 0)
        return false;
    // Zero or negative bounds mean the first or last page; last is clamped to at least first, so 5
    // to 2 of 10 pages prints only page 5.
    const int first = std::clamp(fromPage <= 0 ? 1 : fromPage, 1, count);
    const int last = std::clamp(toPage <= 0 ? count : toPage, first, count);

    // Full page puts the painter's origin at the paper's corner, matching the zero margins of
    // pageLayoutOf.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc.page(first)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int n = first; n <= last; ++n) {
        if (n > first) {
            printer.setPageLayout(pageLayoutOf(doc.page(n)));
            if (!printer.newPage())
                return false;
        }
        painter.save();
        // Logical dpi over 1440 turns twips into device units, so 600 dpi gives a scale of about
        // 0.41667.
        painter.scale(printer.logicalDpiX() / 1440.0, printer.logicalDpiY() / 1440.0);
        renderPage(painter, doc, n);
        painter.restore();
    }
    return painter.end();
}

QByteArray pdfBytes(const VPDocument& doc, int fromPage, int toPage)
{
    const int count = doc.PageCount();
    if (count == 0)
        return {};
    const int first = std::clamp(fromPage <= 0 ? 1 : fromPage, 1, count);
    const int last = std::clamp(toPage <= 0 ? count : toPage, first, count);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1440);
        writer.setCreator(u"Tessarin"_s);
        writer.setPageLayout(pageLayoutOf(doc.page(first)));
        QPainter painter;
        // A failed begin or end returns no bytes, which savePdf reports as NoContent.
        if (!painter.begin(&writer))
            return {};
        for (int n = first; n <= last; ++n) {
            if (n > first) {
                writer.setPageLayout(pageLayoutOf(doc.page(n)));
                writer.newPage();
            }
            renderPage(painter, doc, n);
        }
        if (!painter.end())
            return {};
    }
    return buffer.data();
}

bool savePdf(const VPDocument& doc, const QString& path, FileError* error, int fromPage, int toPage)
{
    // Drawn in memory first: the PDF writer does not report a failed write,
    // so the file is written from the finished contents, every write checked.
    const QByteArray pdf = pdfBytes(doc, fromPage, toPage);
    const FileError result = pdf.isEmpty()
        ? FileError{FileError::Kind::NoContent, u"No PDF drawn of %1 pages"_s.arg(doc.PageCount())}
        : writeWholeFile(path, pdf);
    if (error)
        *error = result;
    return !result.failed();
}

} // namespace vp
