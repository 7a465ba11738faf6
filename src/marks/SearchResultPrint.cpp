/*
 * Copies the search-by-marks result grid into a plain list, then draws that list as a printed
 * report. ReadSearchGrid reads each column's width and caption and the shown text of each
 * candidate row. DrawSearchResult needs only that list and a started VPDocument. It writes the
 * report's heading, two blank lines and the upper-cased title, then a ruled table: one caption row
 * plus one row per candidate, with column widths scaled by roomprint::ColumnWidths.
 */
#include "marks/SearchResultPrint.h"

#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"

using namespace Qt::StringLiterals;

namespace searchprint {

namespace {

constexpr double TitleFontSize = 12;
constexpr double TableFontSize = 9;
constexpr double CaptionHeightFactor = 2;
constexpr double RowHeightFactor = 1.7;
constexpr int NameColumn = 2; // printed column of the names: left-aligned

} // namespace

SearchPrintList ReadSearchGrid(const grid::FlexGrid& grid)
{
    SearchPrintList list;
    for (int c = 0; c < grid.Cols(); ++c) {
        list.gridWidths.push_back(grid.ColWidth(c));
        // A grid of a single row has no caption row to read, so each caption is empty. Each column
        // is still counted, so the table keeps the grid's column count.
        list.captions << (grid.Rows() > 1 ? grid.TextMatrix(1, c) : QString());
    }
    // Rows 0 and 1 are the two header rows, so candidates start at row 2.
    for (int r = 2; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c)
            cells << grid.TextDisplay(r, c);
        list.rows.push_back(cells);
    }
    return list;
}

void DrawSearchResult(VPDocument& doc, const SearchPrintList& list, const FontSpec& dataFont, const QString& titleFont,
                      const roomprint::RoomPrintHeading& heading)
{
    roomprint::DrawReportOwnHeading(doc, dataFont, heading);

    doc.Text(u"\r\n"_s);
    doc.Text(u"\r\n"_s);
    doc.setTextAlign(vp::AlignCenterMiddle);
    if (!titleFont.isEmpty())
        doc.setFontName(titleFont);
    doc.setFontSize(TitleFontSize);
    doc.setFontBold(true);
    doc.Text(VietTextHelper::ToUpper(u"Danh sách học sinh tìm được"_s, VietTextHelper::Unicode) + u'\r');
    doc.Text(u"\r\n"_s);
    doc.setFontName(dataFont.name);
    doc.setFontBold(false);

    // W is the printable width that the grid's column proportions are spread over.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    const int cols = int(list.captions.size());
    const int n = int(list.rows.size());
    // With no column there is nothing to tabulate, but the heading and title have already been
    // drawn.
    if (cols == 0)
        return;
    const std::vector<double> widths = roomprint::ColumnWidths(list.gridWidths, W);
    doc.StartTable();
    doc.setTableBorder(vp::BorderAll);
    doc.setTableCell(vp::TableCols, QVariant(cols));
    // One caption row plus one row per candidate; table rows and columns here count from 1, so
    // candidate r of the list sits in table row r + 2.
    doc.setTableCell(vp::TableRows, QVariant(n + 1));
    for (int c = 1; c <= cols; ++c) {
        doc.setTableCell(vp::CellFontName, 1, c, QVariant(roomprint::HeaderFontName));
        doc.setTableCell(vp::CellFontSize, 1, c, QVariant(TableFontSize));
        doc.setTableCell(vp::CellFontBold, 1, c, QVariant(true));
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
        doc.setTableCell(vp::CellAlign, 1, c, QVariant(int(vp::AlignCenterMiddle)));
        doc.setTableCell(vp::CellText, 1, c, QVariant(list.captions.at(c - 1)));
    }
    // The caption row's height is read after its text and font are set, then doubled.
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(CaptionHeightFactor * doc.TableCell(vp::RowHeight, 1).toDouble()));

    doc.setFontSize(TableFontSize);
    doc.setFontBold(false);
    for (int r = 2; r <= n + 1; ++r) {
        const QStringList& cells = list.rows[size_t(r - 2)];
        for (int c = 1; c <= cols; ++c) {
            // A row with fewer cells than there are captions gets empty text for the missing cells
            // rather than reading past its end.
            doc.setTableCell(vp::CellText, r, c, QVariant(c - 1 < cells.size() ? cells.at(c - 1) : QString()));
            doc.setTableCell(vp::CellAlign, r, c,
                             QVariant(int(c == NameColumn ? vp::AlignLeftMiddle : vp::AlignCenterMiddle)));
        }
        // Each candidate row is stretched to 1.7 times the height the document gave it for its
        // text.
        doc.setTableCell(vp::RowHeight, r, 0, QVariant(RowHeightFactor * doc.TableCell(vp::RowHeight, r).toDouble()));
    }
    doc.EndTable();
}

} // namespace searchprint
