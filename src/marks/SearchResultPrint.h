#pragma once
// The printed result of the search by marks: the report's own two-by-two
// heading, the title "DANH SÁCH HỌC SINH TÌM ĐƯỢC" in the title font, and a
// ruled table copied from the result grid as shown: its caption row (twice
// its natural height, bold, in the header font) and its candidate rows (1.7
// times their natural height, the names left-aligned, everything else
// centred), the columns in the grid's proportions over the printable width.
//
// Reading the grid and drawing are separate steps, so that a test draws on
// a VPDocument without any window:
//
//   searchprint::SearchPrintList list = searchprint::ReadSearchGrid(*vsfGridKetquaTimkiem);
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       searchprint::DrawSearchResult(*p.VP, list, DataFont, SetFontsTitle(DataFont), heading);
//   });
#include "common/DataFont.h"
#include "print/RoomCandidatePrint.h"

#include <QString>
#include <QStringList>

#include <vector>

class VPDocument;

namespace grid {
class FlexGrid;
}

namespace searchprint {

struct SearchPrintList
{
    std::vector<double> gridWidths; // every grid column, twips
    QStringList captions;           // the grid's second header row
    std::vector<QStringList> rows;  // per candidate row, every column as shown
};

// Every column of the grid: its width, its caption (header row 1) and the
// shown text of each row after the two header rows.
SearchPrintList ReadSearchGrid(const grid::FlexGrid& grid);

// Draws the result into the started document at the current position.
// `titleFont` is the title's font name; an empty name keeps the font.
void DrawSearchResult(VPDocument& doc, const SearchPrintList& list, const FontSpec& dataFont, const QString& titleFont,
                      const roomprint::RoomPrintHeading& heading);

} // namespace searchprint
