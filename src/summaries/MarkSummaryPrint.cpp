/*
 * Turns a summary window's labels and grid into a SummaryPrintContent and draws it on a VPDocument
 * as a heading table, the mark grid and an optional statistics table. ReadSummaryGrid and
 * ReadSummaryWindow copy what the window shows. FitToWidth shrinks column widths to the printable
 * width for both drawLabelTable and the grid. DrawMarkSummary draws the three tables in that
 * order, and PrintMarkSummary runs the read and the drawing inside a print run. The grid's texts
 * sit in PrintedCells as one row-major list, so the rvalue DrawMarkSummary can hand them to the
 * document whole once it has read the bold flags.
 */
#include "summaries/MarkSummaryPrint.h"

#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/frmPrint.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <numeric>
#include <utility>

using namespace Qt::StringLiterals;

namespace summaryprint {

namespace {

// Point size of every written heading and statistics cell, and the data font's fallback when it
// has no positive size.
constexpr double LabelSize = 10;
// Floor for the grid font once it is scaled to the page: a base of 10 at scale 0.5 would give 5,
// so it prints at 6 instead.
constexpr double SmallestTableFont = 6;

// A borderless table of `widths` (fitted to the page), one text per cell
// (row-major, empty cells left out), each written cell at LabelSize.
void drawLabelTable(VPDocument& doc, const std::vector<double>& widths, int rows,
                    const std::vector<std::vector<QString>>& texts)
{
    const std::vector<double> fitted = FitToWidth(widths, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setTableBorder(vp::BorderNone);
    doc.StartTable();
    // The row count comes from `rows`, not from `texts`; rows past the texts stay blank, as the
    // heading passes 5 with 4 text rows.
    doc.setTableCell(vp::TableRows, QVariant(rows));
    doc.setTableCell(vp::TableCols, QVariant(int(fitted.size())));
    for (int c = 1; c <= int(fitted.size()); ++c) {
        // Row 0 addresses a whole column, so width and alignment are set once per column, with
        // columns counted from 1.
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(fitted[size_t(c - 1)]));
        doc.setTableCell(vp::CellAlign, 0, c, QVariant(int(vp::AlignCenterMiddle)));
    }
    for (int r = 1; r <= int(texts.size()); ++r)
        for (int c = 1; c <= int(texts[size_t(r - 1)].size()); ++c) {
            const QString& text = texts[size_t(r - 1)][size_t(c - 1)];
            // Empty texts are skipped, so blank cells get no font size.
            if (text.isEmpty())
                continue;
            doc.setTableCell(vp::CellFontSize, r, c, QVariant(LabelSize));
            doc.setTableCell(vp::CellText, r, c, QVariant(text));
        }
    doc.EndTable();
}

} // namespace

PrintedCells::PrintedCells(size_t columns, size_t rows)
    : m_columns(columns)
{
    // Reserves for the whole grid so appending cell by cell does not reallocate; both lists grow
    // together, one entry per cell.
    m_texts.reserve(columns * rows);
    m_bold.reserve(columns * rows);
}

PrintedCell PrintedCells::cell(size_t row, size_t col) const
{
    // Row-major: with 5 columns, row 2, column 3 is index 13; there is no bounds check, and it is
    // valid only before takeTexts.
    const size_t i = row * m_columns + col;
    return {m_texts[i], m_bold[i]};
}

void PrintedCells::append(const QString& text, bool bold)
{
    m_texts.push_back(text);
    m_bold.push_back(bold);
}

std::vector<QString> PrintedCells::takeTexts()
{
    // The bold flags go as well, so callers must read them first; afterwards size() is 0 and no
    // cell can be read.
    m_bold.clear();
    return std::exchange(m_texts, {});
}

SummaryPrintContent ReadSummaryGrid(const grid::FlexGrid& grid)
{
    SummaryPrintContent content;
    const int cols = grid.Cols();
    for (int c = 0; c < cols; ++c)
        content.columnWidths.push_back(grid.ColWidth(c));
    // Negative grid counts are clamped to 0 before they are converted to size_t.
    content.cells = PrintedCells(size_t(std::max(cols, 0)), size_t(std::max(grid.Rows(), 0)));
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < cols; ++c)
            content.cells.append(grid.TextDisplay(r, c), grid.CellFontBold(r, c));
    return content;
}

SummaryPrintContent ReadSummaryWindow(SummaryKind kind, const QLabel& lblBaocao, const QLabel& lblPhongthi,
                                      const QLabel& lblNhom, const QLabel& lblSohs, const grid::FlexGrid& grid)
{
    SummaryPrintContent content = ReadSummaryGrid(grid);
    content.kind = kind;
    content.title = lblBaocao.text();
    content.roomLine = lblPhongthi.text();
    content.groupLine = lblNhom.text();
    content.countLine = lblSohs.text();
    // Column 2 is left-aligned for the room and group kinds; the overall kind gets -1, so every
    // column is centred.
    content.nameColumn = kind == SummaryKind::Overall ? -1 : 2;
    return content;
}

SummaryHeading CurrentSummaryHeading()
{
    // Stored texts are in the data charset and are decoded for the printed heading.
    const auto shown = [](const QString& stored) { return VietTextHelper::decode(stored, DataCharset); };
    return {shown(SchoolName), shown(CurrentSchoolYear), shown(CurrentExam.ExamName)};
}

std::vector<double> FitToWidth(const std::vector<double>& widths, double printableWidth)
{
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    // A sum of 0 or less returns the widths unchanged, so the division below never divides by
    // zero.
    if (sum <= printableWidth || sum <= 0)
        return widths;
    std::vector<double> fitted;
    for (const double w : widths)
        fitted.push_back(w * printableWidth / sum);
    return fitted;
}

void DrawMarkSummary(VPDocument& doc, const SummaryPrintContent& content, const SummaryHeading& heading,
                     const FontSpec& dataFont)
{
    // Copies the content so the rvalue form can consume the copy; the caller's content keeps its
    // texts.
    DrawMarkSummary(doc, SummaryPrintContent(content), heading, dataFont);
}

void DrawMarkSummary(VPDocument& doc, SummaryPrintContent&& content, const SummaryHeading& heading,
                     const FontSpec& dataFont)
{
    doc.setTableAlign(vp::TableFollowsText);
    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setFontName(dataFont.name);
    doc.setFontBold(false);
    doc.setFontSize(dataFont.size > 0 ? dataFont.size : LabelSize);

    // The heading: rows 2 and 3 of the right column by kind.
    QString second = content.groupLine, third;
    // Room puts the room line and then the group line; group puts the group line and then the room
    // line; overall keeps only the group line, so its roomLine never prints.
    if (content.kind == SummaryKind::Room) {
        second = content.roomLine;
        third = content.groupLine;
    } else if (content.kind == SummaryKind::Group) {
        third = content.roomLine;
    }
    drawLabelTable(doc, {5000, 1000, 6000}, 5,
                   {{heading.school, {}, content.title},
                    {u"Năm học : "_s + heading.schoolYear, {}, second},
                    {u"Kỳ thi : "_s + heading.examName, {}, third},
                    {{}, {}, content.countLine}});

    // The mark grid, fitted to the printable width.
    const int rows = int(content.cells.size());
    const int cols = int(content.columnWidths.size());
    if (rows > 0 && cols > 0) {
        const double printable = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        const std::vector<double> widths = FitToWidth(content.columnWidths, printable);
        const double total = std::accumulate(content.columnWidths.begin(), content.columnWidths.end(), 0.0);
        // Uses the same factor FitToWidth applied to the widths, so the text shrinks with its
        // columns: 14000 twips on 10500 gives 0.75, and a 10-point font prints at 7.5.
        const double scale = total > printable && total > 0 ? printable / total : 1.0;
        const double baseSize = doc.FontSize();
        doc.setFontSize(std::max(SmallestTableFont, baseSize * scale));
        doc.setTableBorder(vp::BorderAll);
        doc.StartTable();
        doc.setTableCell(vp::TableRows, QVariant(rows));
        doc.setTableCell(vp::TableCols, QVariant(cols));
        for (int c = 1; c <= cols; ++c) {
            doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
            const int align = c - 1 == content.nameColumn ? vp::AlignLeftMiddle : vp::AlignCenterMiddle;
            // The column's setting, not one per cell: the same alignment for
            // each of its cells, without a settings record per cell.
            doc.setTableCell(vp::CellAlign, 0, c, QVariant(align));
        }
        doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
        // The cells may have a different column count from the widths; both loops stop at the
        // smaller one, and the bold index uses the cells' own stride.
        const int shown = int(content.cells.columns());
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols && c <= shown; ++c)
                if (content.cells.bold(size_t(r - 1) * size_t(shown) + size_t(c - 1)))
                    doc.setTableCell(vp::CellFontBold, r, c, QVariant(true));
        // The bold flags were read above because takeTexts clears them; the single-list hand-off
        // needs the cells' shape to match the table, otherwise texts go cell by cell within the
        // common columns.
        if (shown == cols) {
            doc.setTableTexts(content.cells.takeTexts());
        } else {
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols && c <= shown; ++c)
                    doc.setTableCell(vp::CellText, r, c,
                                     QVariant(content.cells.cell(size_t(r - 1), size_t(c - 1)).text));
        }
        doc.EndTable();
        // Restores the unscaled size for what follows the grid.
        doc.setFontSize(baseSize);
    }

    // The overall summary carries no statistics and ends after the grid, without the empty line.
    if (content.statistics.isEmpty())
        return;
    doc.Text(u"\r\n"_s);
    const auto stat
        = [&content](int i) { return i < content.statistics.size() ? content.statistics.at(i) : QString(); };
    drawLabelTable(doc, {5000, 1000, 5000}, 4,
                   {{stat(0), {}, stat(3)}, {stat(1), {}, stat(4)}, {stat(2), {}, stat(5)}});
}

bool PrintMarkSummary(const std::function<SummaryPrintContent()>& read)
{
    const HourglassCursor hourglass;
    // Failures in this run are reported under the code PrintDiemPhong.
    const printrun::PrintRun run{printrun::Readout::Tight, printrun::ErrorNumberFailure(nullptr, u"PrintDiemPhong"_s)};
    SummaryPrintContent content;
    try {
        // With no read function the content is empty: heading texts blank and no grid.
        content = read ? read() : SummaryPrintContent{};
    } catch (...) {
        // A read that throws is reported through the run, and nothing is drawn.
        run.failed();
        return false;
    }
    return printrun::Print(
        run, [&](frmPrint& p) { DrawMarkSummary(*p.VP, std::move(content), CurrentSummaryHeading(), DataFont); });
}

} // namespace summaryprint
