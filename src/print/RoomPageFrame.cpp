/*
 * Draws the pages of the room printouts onto a VPDocument. DrawRoomPages asks its callback for one
 * RoomPage at a time and puts each page after the first on a new page. DrawRoomPage writes the
 * heading, the title, the lines and the table, in that order. DrawRoomTable lays out the ruled
 * table. ApplyFont applies each FontChange, so its empty parts keep the font already in force.
 */
#include "print/RoomPageFrame.h"

#include "platform/print/VPDocument.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace roomprint {

void ApplyFont(VPDocument& doc, const FontChange& font)
{
    if (!font.name.isEmpty())
        doc.setFontName(font.name);
    if (font.size > 0)
        doc.setFontSize(font.size);
    if (font.bold)
        doc.setFontBold(*font.bold);
}

void DrawRoomTable(VPDocument& doc, const RoomTable& table)
{
    const int cols = int(table.headers.size());
    // A negative row count draws the header row alone; row 1 is the header and the data rows are 2
    // to n + 1.
    const int n = std::max(table.rowCount, 0);
    doc.StartTable();
    doc.setTableBorder(vp::BorderAll);
    doc.setTableCell(vp::TableRows, QVariant(n + 1));
    doc.setTableCell(vp::TableCols, QVariant(cols));
    // Columns without a width get 0.
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::ColWidth, 0, c,
                         QVariant(c - 1 < int(table.widths.size()) ? table.widths[size_t(c - 1)] : 0.0));
    if (table.rowHeight > 0)
        doc.setTableCell(vp::RowHeight, 0, 0, QVariant(table.rowHeight));
    if (table.headerHeight > 0)
        doc.setTableCell(vp::RowHeight, 1, 0, QVariant(table.headerHeight));
    // Marking row 1 as the header makes it repeat on every page the table runs over.
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    doc.setTableCell(vp::ColAlign, QVariant(int(vp::AlignCenterMiddle)));
    // Column-wide alignment turns that column's data cells left, and the column's header cell is
    // then put back in the centre.
    for (const int c : table.leftColumns) {
        doc.setTableCell(vp::ColAlign, 0, c, QVariant(int(vp::AlignLeftMiddle)));
        doc.setTableCell(vp::CellAlign, 1, c, QVariant(int(vp::AlignCenterMiddle)));
    }
    const FontChange& hf = table.headerFont;
    for (int c = 1; c <= cols; ++c) {
        if (!hf.name.isEmpty())
            doc.setTableCell(vp::CellFontName, 1, c, QVariant(hf.name));
        if (hf.size > 0)
            doc.setTableCell(vp::CellFontSize, 1, c, QVariant(hf.size));
        if (hf.bold)
            doc.setTableCell(vp::CellFontBold, 1, c, QVariant(*hf.bold));
        doc.setTableCell(vp::CellText, 1, c, QVariant(table.headers[size_t(c - 1)]));
    }
    // The data font is set on the document, not per cell, so the data cells take it as the font in
    // force.
    ApplyFont(doc, table.dataFont);
    for (int r = 0; r < n; ++r) {
        const int row = r + 2;
        const std::vector<QString> cells = table.row ? table.row(r) : std::vector<QString>();
        for (int c = 1; c <= std::min(cols, int(cells.size())); ++c)
            doc.setTableCell(vp::CellText, row, c, QVariant(cells[size_t(c - 1)]));
        // The natural height is read after the row's text is set, so it reflects that text; for
        // example, a factor of 1.7 on a 300-twip row gives 510.
        if (table.rowHeightFactor > 0) {
            const double natural = doc.TableCell(vp::RowHeight, row).toDouble();
            doc.setTableCell(vp::RowHeight, row, 0, QVariant(table.rowHeightFactor * natural));
        }
    }
    doc.EndTable();
}

void DrawRoomPage(VPDocument& doc, const RoomPage& page)
{
    if (page.heading)
        page.heading();
    doc.Text(u"\r\n"_s);
    doc.setTextAlign(vp::AlignCenterMiddle);
    ApplyFont(doc, page.titleFont);
    for (const QString& text : page.titleTexts)
        doc.Text(text);
    ApplyFont(doc, page.lineFont);
    for (const QString& line : page.lines)
        doc.Text(line);
    DrawRoomTable(doc, page.table);
}

void DrawRoomPages(VPDocument& doc, size_t count, const std::function<RoomPage(size_t)>& page)
{
    for (size_t k = 0; k < count; ++k) {
        // No page break comes before the first page or after the last.
        if (k > 0)
            doc.NewPage();
        DrawRoomPage(doc, page(k));
    }
}

} // namespace roomprint
