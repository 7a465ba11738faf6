#pragma once
// The printed candidate list of one room, as the per-room candidate list
// (frmDieuchinhDSHSthi) shows it: its own two-by-two heading, the title and the
// group's name in the title font, the room number with the number of
// candidates, and a ruled table copied from the grid's displayed cells, so
// the printout follows the seat order on screen, moves not yet saved
// included.
//
// Reading the grid and drawing are separate steps, so the window runs
//
//   RoomPrintList list = ReadRoomGrid(*grid);
//   list.groupName = ...; list.room = ...; list.countText = ...;
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawRoomCandidateList(*p.VP, list, DataFont, [&p] { p.PrintHeaderText(); });
//   });
//
// and a test draws on a VPDocument without any window. The list is a page of
// the room page frame (print/RoomPageFrame.h).
#include "common/DataFont.h"
#include "print/RoomPageFrame.h"

#include <QString>
#include <QStringList>

#include <vector>

class VPDocument;

namespace grid {
class FlexGrid;
}

namespace roomprint {

// The grid columns printed: 0 to 5 (row number, name, birth date, gender,
// candidate number, seat); the hidden columns after them are not printed.
inline constexpr int PrintedColumns = 6;

struct RoomPrintList
{
    std::vector<double> gridWidths; // widths of the printed grid columns, twips
    QStringList captions;           // the grid's header texts of those columns
    std::vector<QStringList> rows;  // per candidate, the displayed texts of those columns
    QString groupName;              // as shown (Unicode)
    qint64 room = -1;
    QString countText; // the count label's text
};

// The printed columns of the grid: widths, header row 0 and every candidate
// row as displayed.
RoomPrintList ReadRoomGrid(const grid::FlexGrid& grid);

// The widths of the table's columns for a printable width: the grid's
// proportions spread over the whole width. Grid widths that add up to
// nothing give equal columns.
std::vector<double> ColumnWidths(const std::vector<double>& gridWidths, double printableWidth);

// The font of the table's header row: its captions are the program's own.
inline const QString HeaderFontName = QStringLiteral(".VnTime");

// The four texts of the report's own heading (Unicode): the department's
// province, the school, the exam's name and the school year.
struct RoomPrintHeading
{
    QString province;
    QString school;
    QString examName;
    QString schoolYear;
};

// The report's own heading at the current position: a borderless
// two-by-two table over half the printable width each, every cell in the
// data font at 12 points, centred ("Sở GD & ĐT" and the province over the
// school; the exam's name, bold, over "Năm học : " and the school year).
// The exam-day records printout shares it.
void DrawReportOwnHeading(VPDocument& doc, const FontSpec& dataFont, const RoomPrintHeading& heading);

// A ruled table copied from a grid's shown cells: one column per caption,
// the grid's proportions spread over the printable width, the header row in
// HeaderFontName at 9 points, bold, centred and repeated on every page the
// table runs over; the data rows in the document's font at 9 points,
// regular, centred but for the printed column `nameColumn` (from 1),
// left-aligned, each 1.7 times its natural height. GridCopyTable gives it as
// the room page frame's table for a printable width; that table reads `rows`
// when it is drawn.
RoomTable GridCopyTable(const std::vector<double>& gridWidths, const QStringList& captions,
                        const std::vector<QStringList>& rows, int nameColumn, double printableWidth);
void DrawGridCopy(VPDocument& doc, const std::vector<double>& gridWidths, const QStringList& captions,
                  const std::vector<QStringList>& rows, int nameColumn);

// Draws the list into the started document: a borderless two-by-two heading
// in the data font at 12 points ("Sở GD & ĐT" and the province over the
// school; the exam's name, bold, over the school year), then the title. The title lines take the heading font of
// the data character set (HeadingFontName), the room line and the data rows
// `dataFont`'s name; the header row is repeated on every page the table
// runs over.
void DrawRoomCandidateList(VPDocument& doc, const RoomPrintList& list, const FontSpec& dataFont,
                           const RoomPrintHeading& heading);

} // namespace roomprint
