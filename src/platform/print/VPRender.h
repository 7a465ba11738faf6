#pragma once
// Renderers of a laid-out VPDocument: a page onto any QPainter, the whole
// document onto a QPrinter, and into a PDF file.
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;
class VPDocument;

namespace vp {

struct Page;

// Draws page `number` (from 1) in twips: the painter's transform must map
// twips to the device. The caller paints the paper's background.
void renderPage(QPainter& painter, const VPDocument& doc, int number);

// The page layout of a page: its paper and orientation, no margins.
QPageLayout pageLayoutOf(const Page& page);

// Prints pages from..to (from 1; 0 for the first or the last) on the printer.
bool printDocument(const VPDocument& doc, QPrinter& printer, int fromPage = 0, int toPage = 0);

// Writes the document as a PDF file (replacing it only when all went well).
bool savePdf(const VPDocument& doc, const QString& path, QString* error = nullptr);

} // namespace vp
