#pragma once
// The candidate-list export: the typed candidate list of one exam group, as
// the list window shows it, written to an .xls workbook under a five-cell
// heading (school, school year, "Danh sách học sinh", the group, the number of
// registered candidates) in the data font, bold.
//
// The workbook has one sheet "Sheet1" with the default font Arial 10, the page
// header "&A" and the footer "Page &P". The grid's visible cells follow from B7
// on, header row first, hidden rows and columns taking no place; the grid's
// new-entry row is never written. Texts go in as Unicode, as the window shows
// them. Saving goes through a new file renamed over the old one, so a failed
// save keeps any old file (sheet::SheetWriter).
#include "common/DataFont.h"
#include "platform/sheet/SheetWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace grid {
class FlexGrid;
}

namespace listexport {

// The heading as the list window shows it.
struct ExportHeading
{
    QString school; // B3, the data font's name and size
    QString year;   // B5, 10 points
    QString group;  // the group's name; F5 reads "Nhóm <group>" in the data font's size
    QString total;  // J5, the count label, 10 points
};

// The visible cells of a grid, row by row, header row first.
using ExportTable = QList<QStringList>;

// The path for a name chosen in the save dialog: empty stays empty; ".xls" is
// added unless the trimmed name is longer than four characters and ends in
// ".xls" (any case).
QString TargetPath(const QString& chosen);

// A font size in whole points, halves to the even number (10.5 gives 10).
int WholePoints(qreal size);

// The displayed texts of the grid's visible rows and columns, in order,
// leaving out the row `skipRow` (the new-entry row; -1 for none).
ExportTable VisibleCells(const grid::FlexGrid& grid, int skipRow);

// The number of cells the table will fill (rows × the widest row).
qsizetype CellCount(const ExportTable& table);
// The number of cells the grid's visible cells will fill, leaving out the row `skipRow`.
qsizetype CellCount(const grid::FlexGrid& grid, int skipRow);

// The workbook of the heading and table. `cellsDone`, when given, is told after
// each table row how many cells have been copied.
sheet::SheetWriter BuildExportSheet(const ExportHeading& heading, const FontSpec& dataFont, const ExportTable& table,
                                    const std::function<void(qsizetype)>& cellsDone = {});
// The same for the grid's visible cells (as VisibleCells takes them), read straight from the grid.
sheet::SheetWriter BuildExportSheet(const ExportHeading& heading, const FontSpec& dataFont, const grid::FlexGrid& grid,
                                    int skipRow, const std::function<void(qsizetype)>& cellsDone = {});

} // namespace listexport
