#pragma once
// Renderers of a laid-out VPDocument: a page onto any QPainter, the whole
// document onto a QPrinter, and into a PDF file.
#include "platform/print/VPFile.h"

#include <QByteArray>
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

// The document's pages from..to (as printDocument counts them) as a PDF
// file's contents; empty when there is no page or the pages could not be drawn.
QByteArray pdfBytes(const VPDocument& doc, int fromPage = 0, int toPage = 0);

// Writes pages from..to of the document as a PDF file, whole or not at all
// (writeWholeFile): false, and why in `error`, when the file was not written.
bool savePdf(const VPDocument& doc, const QString& path, FileError* error = nullptr, int fromPage = 0, int toPage = 0);

} // namespace vp
