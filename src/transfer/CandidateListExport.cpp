/*
 * Copies a grid's visible cells, or a table taken from them, into a SheetWriter workbook under a
 * five-cell heading. visibleColumns and exported decide which columns and rows count, and
 * CellCount uses the same rules to size the workbook's reservation. headedSheet writes the
 * heading; each BuildExportSheet then writes the rows from row 6, column 1 (zero-based, that is
 * B7) and reports progress after each row.
 */
#include "transfer/CandidateListExport.h"

#include "platform/grid/FlexGrid.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace listexport {

QString TargetPath(const QString& chosen)
{
    // A cancelled dialog's empty name stays empty, so no path results.
    if (chosen.isEmpty())
        return QString();
    // The length test uses the untrimmed name and the suffix test the trimmed one. "a.xls" is
    // kept, ".xls" becomes ".xls.xls", and "b.xls " is returned with its trailing space.
    if (chosen.size() > 4 && chosen.trimmed().right(4).compare(u".xls"_s, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + u".xls"_s;
}

int WholePoints(qreal size)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(size));
}

namespace {

QList<int> visibleColumns(const grid::FlexGrid& grid)
{
    QList<int> columns;
    for (int c = 0; c < grid.Cols(); ++c)
        if (!grid.ColHidden(c))
            columns << c;
    return columns;
}

bool exported(const grid::FlexGrid& grid, int row, int skipRow)
{
    // With skipRow -1 no row is skipped, because rows start at 0.
    return row != skipRow && !grid.RowHidden(row);
}

} // namespace

ExportTable VisibleCells(const grid::FlexGrid& grid, int skipRow)
{
    const QList<int> columns = visibleColumns(grid);
    ExportTable table;
    for (int r = 0; r < grid.Rows(); ++r) {
        if (!exported(grid, r, skipRow))
            continue;
        QStringList row;
        row.reserve(columns.size());
        for (int c : std::as_const(columns))
            row << grid.TextDisplay(r, c);
        table << row;
    }
    return table;
}

qsizetype CellCount(const ExportTable& table)
{
    qsizetype widest = 0;
    for (const QStringList& row : table)
        widest = std::max(widest, row.size());
    // Ragged rows are counted at the widest row's width: rows of 5, 5 and 2 cells give 15.
    return table.size() * widest;
}

qsizetype CellCount(const grid::FlexGrid& grid, int skipRow)
{
    qsizetype rows = 0;
    for (int r = 0; r < grid.Rows(); ++r)
        rows += exported(grid, r, skipRow) ? 1 : 0;
    return rows * visibleColumns(grid).size();
}

namespace {

// The workbook with its heading, room made for `cells` more.
sheet::SheetWriter headedSheet(const ExportHeading& heading, const FontSpec& dataFont, qsizetype tableCells)
{
    sheet::SheetWriter book(u"Sheet1"_s);
    // Five heading cells, each needing a text and a font, come before the table's cells.
    book.reserve(2 * 5 + tableCells); // the heading's texts and fonts, then the table
    book.setDefaultFont({u"Arial"_s, 10, false});
    book.setPageHeader(u"&A"_s);
    book.setPageFooter(u"Page &P"_s);

    // Without a data font the heading keeps the workbook's face and size.
    const QString face = dataFont.name.isEmpty() ? u"Arial"_s : dataFont.name;
    // Without a data font, the heading falls back to Arial 10; the data size is rounded to whole
    // points.
    const int dataPoints = dataFont.size > 0 ? WholePoints(dataFont.size) : 10;
    const struct
    {
        int row;
        int column;
        QString text;
        int points;
    } cells[] = {
        {2, 1, heading.school, dataPoints},  {4, 1, heading.year, 10},
        {2, 4, u"Danh sách học sinh"_s, 14}, {4, 5, u"Nhóm "_s + heading.group, dataPoints},
        {4, 9, heading.total, 10},
    };
    // Every heading cell is bold in the chosen face; only the school and group cells take the data
    // size.
    for (const auto& cell : cells) {
        book.setText(cell.row, cell.column, cell.text);
        book.setFont(cell.row, cell.column, {face, cell.points, true});
    }
    return book;
}

} // namespace

sheet::SheetWriter BuildExportSheet(const ExportHeading& heading, const FontSpec& dataFont, const ExportTable& table,
                                    const std::function<void(qsizetype)>& cellsDone)
{
    sheet::SheetWriter book = headedSheet(heading, dataFont, CellCount(table));
    qsizetype done = 0;
    for (qsizetype k = 0; k < table.size(); ++k) {
        const QStringList& row = table[k];
        for (qsizetype j = 0; j < row.size(); ++j)
            book.setText(int(6 + k), int(1 + j), row[j]);
        // The progress count is cumulative and uses the row's own length, so it can end below
        // CellCount for ragged rows.
        done += row.size();
        if (cellsDone)
            cellsDone(done);
    }
    return book;
}

sheet::SheetWriter BuildExportSheet(const ExportHeading& heading, const FontSpec& dataFont, const grid::FlexGrid& grid,
                                    int skipRow, const std::function<void(qsizetype)>& cellsDone)
{
    const QList<int> columns = visibleColumns(grid);
    sheet::SheetWriter book = headedSheet(heading, dataFont, CellCount(grid, skipRow));
    qsizetype done = 0;
    int k = 0;
    for (int r = 0; r < grid.Rows(); ++r) {
        if (!exported(grid, r, skipRow))
            continue;
        for (qsizetype j = 0; j < columns.size(); ++j)
            book.setText(6 + k, int(1 + j), grid.TextDisplay(r, columns[j]));
        // k counts only written rows, and j only visible columns, so hidden rows and columns leave
        // no gaps in the sheet.
        ++k;
        done += columns.size();
        if (cellsDone)
            cellsDone(done);
    }
    return book;
}

} // namespace listexport
