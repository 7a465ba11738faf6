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
    const QString cells[2][2] = {{u"Sở GD & ĐT "_s + heading.province, heading.examName},
                                 {heading.school, u"Năm học : "_s + heading.schoolYear}};
    for (int c = 1; c <= 2; ++c) {
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(W / 2));
        for (int r = 1; r <= 2; ++r) {
            doc.setTableCell(vp::CellFontName, r, c, QVariant(dataFont.name));
            doc.setTableCell(vp::CellFontSize, r, c, QVariant(TitleFontSize));
            doc.setTableCell(vp::CellFontBold, r, c, QVariant(r == 1 && c == 2));
            doc.setTableCell(vp::CellAlign, r, c, QVariant(int(vp::AlignCenterMiddle)));
            doc.setTableCell(vp::CellText, r, c, QVariant(cells[r - 1][c - 1]));
        }
    }
    doc.EndTable();
}

void DrawGridCopy(VPDocument& doc, const std::vector<double>& gridWidths, const QStringList& captions,
                  const std::vector<QStringList>& rows, int nameColumn)
{
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    const int cols = int(captions.size());
    const int n = int(rows.size());
    doc.StartTable();
    doc.setTableBorder(vp::BorderAll);
    doc.setTableCell(vp::TableCols, QVariant(cols));
    doc.setTableCell(vp::TableRows, QVariant(n + 1));
    const std::vector<double> widths = ColumnWidths(gridWidths, W);
    for (int c = 1; c <= cols; ++c) {
        doc.setTableCell(vp::CellFontName, 1, c, QVariant(HeaderFontName));
        doc.setTableCell(vp::CellFontSize, 1, c, QVariant(TableFontSize));
        doc.setTableCell(vp::CellFontBold, 1, c, QVariant(true));
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
        doc.setTableCell(vp::CellAlign, 1, c, QVariant(int(vp::AlignCenterMiddle)));
        doc.setTableCell(vp::CellText, 1, c, QVariant(captions.at(c - 1)));
    }
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));

    doc.setFontSize(TableFontSize);
    doc.setFontBold(false);
    for (int j = 2; j <= n + 1; ++j) {
        const QStringList& cells = rows[size_t(j - 2)];
        for (int c = 1; c <= cols; ++c) {
            doc.setTableCell(vp::CellText, j, c, QVariant(c - 1 < cells.size() ? cells.at(c - 1) : QString()));
            doc.setTableCell(vp::CellAlign, j, c,
                             QVariant(int(c == nameColumn ? vp::AlignLeftMiddle : vp::AlignCenterMiddle)));
        }
        const double natural = doc.TableCell(vp::RowHeight, j).toDouble();
        doc.setTableCell(vp::RowHeight, j, 0, QVariant(RowHeightFactor * natural));
    }
    doc.EndTable();
}

void DrawRoomCandidateList(VPDocument& doc, const RoomPrintList& list, const FontSpec& dataFont,
                           const RoomPrintHeading& heading)
{
    DrawReportOwnHeading(doc, dataFont, heading);
    doc.Text(u"\r\n"_s);

    doc.setTextAlign(vp::AlignCenterMiddle);
    const QString titleFont = HeadingFontName(DataCharset);
    if (!titleFont.isEmpty())
        doc.setFontName(titleFont);
    doc.setFontSize(TitleFontSize);
    doc.setFontBold(true);
    doc.Text(upper(u"Danh sách học sinh thi"_s) + u'\r');
    doc.Text(upper(list.groupName.trimmed()) + u'\r');

    doc.setFontName(dataFont.name);
    doc.setFontBold(false);
    doc.Text(u"Phòng thi số : "_s + QString::number(list.room) + u"\t\t\t"_s + u"Số lượng thí sinh : "_s
             + list.countText.trimmed() + u"\r\n\r\n"_s);

    DrawGridCopy(doc, list.gridWidths, list.captions, list.rows, NameColumn);
}

} // namespace roomprint
