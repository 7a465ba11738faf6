#pragma once
// The printout of a mark summary: what a summary window shows, copied into
// the print window. It computes nothing and reads no data: a window fills a
// SummaryPrintContent from its labels and grid, and DrawMarkSummary lays it
// out on a VPDocument in three tables:
//
//   - the heading, borderless: the school, "Năm học : " and the school year,
//     "Kỳ thi : " and the exam's name on the left; on the right the title,
//     the two lines the kind puts in rows 2 and 3 (room: room then group;
//     group: group then room count; overall: group only) and the count line;
//   - the mark grid, ruled, cell by cell as shown (texts and bold cells), the
//     grid's column widths, all centred but `nameColumn`, left-aligned; the
//     header row repeated on every page the table runs over. A grid wider
//     than the printable width is scaled down to it, its font with it;
//   - when there are statistics lines (room and group summaries), after an
//     empty line, a borderless table of lines 0 to 2 on the left and 3 to 5
//     on the right.
//
// Every summary window fills the same struct. The room summary:
//
//   SummaryPrintContent c = ReadSummaryWindow(SummaryKind::Room, *lblBaocao, *lblPhongthi, *lblNhom,
//                                             *lblSohs, *VSFBangdiem);
//   for (QLabel* l : lblSoths) c.statistics << l->text();
//
// The overall summary has no statistics lines; its window reads
//
//   ReadSummaryWindow(SummaryKind::Overall, *lblBaocao, *lblPhongthi, *lblNhom, *lblSohs, *VSFBangdiem)
//
// PrintMarkSummary draws the content that `read` gives into the print
// window; each window registers its redraw under its report code with
// reports::registerRedraw<Window>, so a redraw after the window has closed
// draws nothing.
#include "common/DataFont.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class VPDocument;

namespace grid {
class FlexGrid;
}

namespace summaryprint {

enum class SummaryKind { Room = 1, Group = 2, Overall = 3 };

struct PrintedCell
{
    QString text;
    bool bold = false;
};

// The grid's cells, rows of `columns()` cells each: their texts in one
// row-major list, which the printout hands to the print document as it is,
// and beside them which cells are bold. Read as rows of PrintedCell.
class PrintedCells
{
public:
    class Row
    {
    public:
        Row(const PrintedCells& cells, size_t row)
            : m_cells(cells),
              m_row(row)
        {
        }
        size_t size() const { return m_cells.columns(); }
        PrintedCell operator[](size_t col) const { return m_cells.cell(m_row, col); }

    private:
        const PrintedCells& m_cells;
        size_t m_row;
    };

    PrintedCells() = default;
    // Room for `rows` rows of `columns` cells.
    PrintedCells(size_t columns, size_t rows);

    size_t columns() const { return m_columns; }
    size_t size() const { return m_columns ? m_texts.size() / m_columns : 0; } // rows
    bool empty() const { return m_texts.empty(); }
    Row operator[](size_t row) const { return {*this, row}; }
    PrintedCell cell(size_t row, size_t col) const;
    bool bold(size_t i) const { return m_bold[i]; } // row-major
    // The next cell, row by row.
    void append(const QString& text, bool bold);
    // The texts, row-major; no cell is left.
    std::vector<QString> takeTexts();

private:
    size_t m_columns = 0;
    std::vector<QString> m_texts;
    std::vector<bool> m_bold;
};

struct SummaryPrintContent
{
    SummaryKind kind = SummaryKind::Room;
    QString title;                               // lblBaocao
    QString roomLine;                            // lblPhongthi (not printed for the overall summary)
    QString groupLine;                           // lblNhom
    QString countLine;                           // lblSohs
    std::vector<double> columnWidths;            // twips, one per grid column
    PrintedCells cells;                          // grid rows, the header row first
    int nameColumn = 2;                          // grid column printed left-aligned; -1 for none
    QStringList statistics;                      // lblSoths(0) to (5); empty: no statistics table
};

// The grid's rows, columns, widths, displayed texts and bold cells.
SummaryPrintContent ReadSummaryGrid(const grid::FlexGrid& grid);

// A summary window's shown labels and grid, without statistics lines; the
// names (grid column 2) left-aligned but in the overall summary, whose
// column 2 holds marks.
SummaryPrintContent ReadSummaryWindow(SummaryKind kind, const QLabel& lblBaocao, const QLabel& lblPhongthi,
                                      const QLabel& lblNhom, const QLabel& lblSohs, const grid::FlexGrid& grid);

// The left column of the heading (as shown, Unicode).
struct SummaryHeading
{
    QString school;
    QString schoolYear;
    QString examName;
};
// From the open school and exam.
SummaryHeading CurrentSummaryHeading();

// The widths as they are when they fit the printable width; scaled down in
// proportion to it when they do not.
std::vector<double> FitToWidth(const std::vector<double>& widths, double printableWidth);

// Draws the summary into the started document, in `dataFont` (headings and
// statistics at 10 points). The second form hands the grid's texts to the
// document: a long grid is then not held twice.
void DrawMarkSummary(VPDocument& doc, const SummaryPrintContent& content, const SummaryHeading& heading,
                     const FontSpec& dataFont);
void DrawMarkSummary(VPDocument& doc, SummaryPrintContent&& content, const SummaryHeading& heading,
                     const FontSpec& dataFont);

// Reads the content through `read` and draws it into the print window under
// the hourglass: page set-up, the document, then, once it has ended, page 1
// shown and "Tr: <page>/<pages>" in its page box. An error shows its number
// and description and gives false; one while drawing leaves no document.
bool PrintMarkSummary(const std::function<SummaryPrintContent()>& read);

} // namespace summaryprint
