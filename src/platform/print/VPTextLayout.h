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
// Breaks one line of running text into lines no wider than avail: at blanks
// where it can, inside a word where a word alone is too wide.
void wrapLine(FontTable& fonts, int font, const QString& line, double avail, std::vector<QString>& out);

// ---- Table cells ------------------------------------------------------------
// A cell's text never breaks inside a word. Where a word is wider than the
// cell, the whole text of the cell is drawn in a smaller size of its font,
// the largest at which every word fits, but not below MinFittedFontSize (or
// the font's own size when that is smaller); the lines then wrap between
// words, and a word still too wide at that size stands whole on a line of its
// own.
inline constexpr double MinFittedFontSize = 6.0;   // points

struct CellFit
{
    int font = 0;           // the font the text is drawn in
    int lines = 1;          // its number of lines
    bool wholeText = false; // one line that is the text itself
};
// How `text` set in `font` fits the inner width `avail` of a cell.
CellFit fitCellText(FontTable& fonts, int font, const QString& text, double avail);
// The lines of a cell's text in the font fitCellText chose: its own line
// breaks (tabs read as blanks), then wrapping between words.
void wrapCellText(FontTable& fonts, int font, const QString& text, double avail, std::vector<QString>& out);

} // namespace vp
