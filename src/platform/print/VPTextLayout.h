#pragma once
// Shared pieces of the document's layout: reading alignment codes and
// breaking text into lines. Internal to the print control.
#include "platform/print/VPFonts.h"
#include "platform/print/VPTypes.h"

#include <QRgb>
#include <QString>

#include <vector>

namespace vp {

inline constexpr double LayoutEps = 0.5;   // twips
inline constexpr QRgb Black = 0xff000000;

inline int normalAlign(int code) { return code < 0 || code > 8 ? int(AlignLeftMiddle) : code; }
// 0 left, 1 centre, 2 right
inline int horizontalOf(int code) { return normalAlign(code) % 3; }
// 0 top, 1 bottom, 2 middle
inline int verticalOf(int code) { return normalAlign(code) / 3; }

inline bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Splits a text at its line breaks (CR LF, CR or LF).
std::vector<QString> hardLines(const QString& text);
// Breaks one line into lines no wider than avail: at blanks where it can,
// inside a word where a word alone is too wide.
void wrapLine(FontTable& fonts, int font, const QString& line, double avail, std::vector<QString>& out);
// The lines of a cell's text: its own line breaks, then wrapping; tabs read as blanks.
void wrapText(FontTable& fonts, int font, const QString& text, double avail, std::vector<QString>& out);

} // namespace vp
