#pragma once
// RTF export of a VPDocument: the page set-up of its first page (paper,
// orientation, margins, running header and footer), its lines with their
// fonts and alignment, its tables (widths, row heights, header rows, borders
// and pen widths, spans, cell alignment, fonts and colours) and its page
// breaks. Text is written as \uN? escapes, so every Vietnamese letter
// survives whatever code page the reader assumes.
#include "platform/print/VPFile.h"

#include <QByteArray>
#include <QString>

class VPDocument;

namespace vp {

QByteArray rtfText(const VPDocument& doc);
// Writes the file whole or not at all (writeWholeFile): false, and why in
// `error`, when it was not written.
bool writeRtf(const VPDocument& doc, const QString& path, FileError* error = nullptr);

} // namespace vp
