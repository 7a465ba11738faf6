/*
 * Turns one room's candidate grid into a printed page. ReadRoomGrid copies the caption row and the
 * displayed data rows of the first PrintedColumns columns into a RoomPrintList.
 * DrawRoomCandidateList fills a RoomPage from that list and passes it to DrawRoomPage.
 * GridCopyTable builds the page's RoomTable, scaling the grid widths with ColumnWidths. The
 * table's row callback refers to the caller's rows, so they must stay alive until the table is
 * drawn.
 */
#include "print/RoomCandidatePrint.h"

#include "data/SchoolSettings.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportHeading.h"

#include <numeric>

using namespace Qt::StringLiterals;

namespace roomprint {

namespace {

constexpr double TableFontSize = 9;
constexpr double TitleFontSize = 12;
constexpr double RowHeightFactor = 1.7;
// Counted from 1, as DrawRoomTable counts columns, so 2 is the grid's column 1, the names.
constexpr int NameColumn = 2; // printed column of the names: left-aligned

QString upper(const QString& text)
{
    return VietTextHelper::ToUpper(text, VietTextHelper::Unicode);
}

} // namespace

RoomPrintList ReadRoomGrid(const grid::FlexGrid& grid)
{
    RoomPrintList list;
    for (int c = 0; c < PrintedColumns; ++c) {
        list.gridWidths.push_back(grid.ColWidth(c));
        list.captions << grid.TextMatrix(0, c);
    }
    // Row 0 holds the captions, so candidates start at row 1; a grid with only the caption row
    // gives no rows.
    for (int r = 1; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < PrintedColumns; ++c)
            cells << grid.TextDisplay(r, c);
        list.rows.push_back(cells);
    }
    return list;
}

std::vector<double> ColumnWidths(const std::vector<double>& gridWidths, double printableWidth)
{
    // Example: grid widths 1000 and 3000 with a printable width of 8000 sum to 4000 and give 2000
    // and 6000. A zero sum splits the width evenly, and an empty list gives an empty result
    // without dividing.
    const double sum = std::accumulate(gridWidths.begin(), gridWidths.end(), 0.0);
    std::vector<double> widths;
    for (const double w : gridWidths)
        widths.push_back(sum > 0 ? printableWidth * w / sum : printableWidth / double(gridWidths.size()));
    return widths;
}

void DrawReportOwnHeading(VPDocument& doc, const FontSpec& dataFont, const RoomPrintHeading& heading)
{
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    doc.StartTable();
    doc.setTableBorder(vp::BorderNone);
    doc.setTableCell(vp::TableRows, QVariant(2));
    doc.setTableCell(vp::TableCols, QVariant(2));
    // Indexed [row][column] from 0, while table cells count from 1, hence the r - 1 and c - 1
    // below.
    const QString cells[2][2] = {{u"Sở GD & ĐT "_s + heading.province, heading.examName},
                                 {heading.school, u"Năm học : "_s + heading.schoolYear}};
    for (int c = 1; c <= 2; ++c) {
        // Row 0 with a column number sets that column's width, so each of the two columns takes
        // half the printable width.
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(W / 2));
        for (int r = 1; r <= 2; ++r) {
            doc.setTableCell(vp::CellFontName, r, c, QVariant(dataFont.name));
            doc.setTableCell(vp::CellFontSize, r, c, QVariant(TitleFontSize));
            // Only row 1, column 2, the exam's name, is bold.
            doc.setTableCell(vp::CellFontBold, r, c, QVariant(r == 1 && c == 2));
            doc.setTableCell(vp::CellAlign, r, c, QVariant(int(vp::AlignCenterMiddle)));
            doc.setTableCell(vp::CellText, r, c, QVariant(cells[r - 1][c - 1]));
        }
    }
    doc.EndTable();
}

RoomTable GridCopyTable(const std::vector<double>& gridWidths, const QStringList& captions,
                        const std::vector<QStringList>& rows, int nameColumn, double printableWidth)
{
    RoomTable table;
    table.headers = std::vector<QString>(captions.begin(), captions.end());
    table.widths = ColumnWidths(gridWidths, printableWidth);
    table.rowCount = int(rows.size());
    const int cols = int(captions.size());
    // Captures rows by reference. A candidate with fewer cells than captions leaves the remaining
    // cells empty, and extra cells are dropped.
    table.row = [&rows, cols](int r) {
        const QStringList& cells = rows[size_t(r)];
        std::vector<QString> texts(static_cast<size_t>(cols));
        for (int c = 0; c < cols && c < cells.size(); ++c)
            texts[size_t(c)] = cells.at(c);
        return texts;
    };
    table.rowHeightFactor = RowHeightFactor;
    table.leftColumns = {nameColumn};
    table.headerFont = {HeaderFontName, TableFontSize, true};
    // An empty name keeps the document font in force, which is the page's line font set just
    // before the table.
    table.dataFont = {QString(), TableFontSize, false};
    return table;
}

void DrawGridCopy(VPDocument& doc, const std::vector<double>& gridWidths, const QStringList& captions,
                  const std::vector<QStringList>& rows, int nameColumn)
{
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    DrawRoomTable(doc, GridCopyTable(gridWidths, captions, rows, nameColumn, W));
}

void DrawRoomCandidateList(VPDocument& doc, const RoomPrintList& list, const FontSpec& dataFont,
                           const RoomPrintHeading& heading)
{
    RoomPage page;
    page.heading = [&] { DrawReportOwnHeading(doc, dataFont, heading); };
    page.titleFont = {HeadingFontName(DataCharset), TitleFontSize, true};
    // Each title text ends in a carriage return, so the title and the group's name sit on separate
    // lines.
    page.titleTexts = {upper(u"Danh sách học sinh thi"_s) + u'\r', upper(list.groupName.trimmed()) + u'\r'};
    page.lineFont = {dataFont.name, 0, false};
    // Tabs keep the room number and the count on one line, and the trailing blank lines space it
    // from the table.
    page.lines = {u"Phòng thi số : "_s + QString::number(list.room) + u"\t\t\t"_s + u"Số lượng thí sinh : "_s
                  + list.countText.trimmed() + u"\r\n\r\n"_s};
    page.table = GridCopyTable(list.gridWidths, list.captions, list.rows, NameColumn,
                               doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
    DrawRoomPage(doc, page);
}

} // namespace roomprint
