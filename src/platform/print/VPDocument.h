#pragma once
// VPDocument: the report document of the print control, built by commands and
// laid out into pages as it is built.
//
// A report starts a document, writes running text and tables at the current
// position in the document font, and ends the document. Text lines are placed
// as soon as they end; a table is placed when it ends, breaking across pages
// with its header rows repeated. So PageCount and every finished page are
// valid while the document is still being drawn.
//
// Lengths are twips (1/1440 inch), font sizes points. Text is measured at a
// fixed resolution (see VPFonts.h), independent of screen and printer; the
// renderers (VPRender.h) and the RTF writer (VPRtfWriter.h) work from the
// laid-out pages and from the flow of what was built.
//
// VPDocument needs no widget: VP (VP.h) is the preview widget that owns one.
// The numeric codes of alignments, borders and table settings are those of
// VPTypes.h; docs/print-control.md explains each of them.
#include "platform/print/VPFile.h"
#include "platform/print/VPFonts.h"
#include "platform/print/VPTypes.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

class VPDocument;

namespace vp {

// One run of text on a page, drawn from the left end of its baseline.
struct TextItem
{
    QPointF pos;
    double width = 0;
    QString text;
    int font = 0;
    QRgb color = 0xff000000;
    int table = -1;      // index of the table (0-based), -1 for running text
    int row = 0;         // cell of the table, from 1
    int col = 0;
};

struct LineItem
{
    QLineF line;
    double pen = 15;     // twips
    QRgb color = 0xff000000;
};

struct FillItem
{
    QRectF rect;
    QRgb color = 0xffffffff;
};

// Where a table cell landed (one box per page it shows on).
struct CellBox
{
    QRectF rect;
    int table = 0;
    int row = 0;
    int col = 0;
    bool repeated = false;   // a header row repeated on a continuation page
};

// The items of a page, each kind in drawing order.
struct PageItemLists
{
    std::vector<FillItem> fills;
    std::vector<LineItem> lines;
    std::vector<TextItem> texts;
    std::vector<CellBox> cells;
};

// Rows of one table placed on one page: where each row stands. A page keeps
// its table rows in this form and makes their boxes, lines, fills and texts
// from the laid-out table when they are read, so a long table costs a few
// bytes a row rather than a few hundred a cell.
struct PlacedRow
{
    int row = 0;           // from 1
    bool repeated = false; // a header row repeated on a continuation page
    double y = 0;          // top edge
};

struct TableRun
{
    int table = 0; // 0-based
    // The page's own items (running text) that come before these rows.
    quint32 fillsBefore = 0, linesBefore = 0, textsBefore = 0, cellsBefore = 0;
    std::vector<PlacedRow> rows;
};

// What a page holds: the items of its running text as they are, its table
// rows as placed, and, once the page's items have been read, all of them.
struct PageStore
{
    const VPDocument* doc = nullptr;
    PageItemLists own;
    std::vector<TableRun> runs;
    mutable std::unique_ptr<PageItemLists> made; // dropped when the page changes

    const PageItemLists& lists() const;
};

// The items of one kind on a page, read like a const vector.
template<class T, std::vector<T> PageItemLists::*Kind>
class PageItems
{
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    explicit PageItems(const PageStore* store)
        : m_store(store)
    {
    }

    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T& operator[](size_t i) const { return items()[i]; }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

private:
    const std::vector<T>& items() const { return m_store->lists().*Kind; }
    const PageStore* m_store;
};

struct Page
{
    explicit Page(const VPDocument* doc)
        : store(std::make_unique<PageStore>()),
          fills(store.get()),
          lines(store.get()),
          texts(store.get()),
          cells(store.get())
    {
        store->doc = doc;
    }

    QSizeF size;              // twips
    int paperSize = 9;
    int orientation = Portrait;
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    double headerMargin = 0, footerMargin = 0;
    QString header;           // running header and footer as set for this page
    QString footer;
    int headerFont = 0;

    std::unique_ptr<PageStore> store; // before the views, which point into it
    PageItems<FillItem, &PageItemLists::fills> fills;
    PageItems<LineItem, &PageItemLists::lines> lines;
    PageItems<TextItem, &PageItemLists::texts> texts;
    PageItems<CellBox, &PageItemLists::cells> cells;

    // Every item of the page, made afresh and not kept: for readers that go
    // through many pages once (printing, export).
    PageItemLists items() const;
};

// A table as it was laid out.
struct TableCellOut
{
    QString text;            // as printed (capitals fonts upper-case it)
    int font = 0;
    QRgb color = 0xff000000;
    QRgb back = 0;           // alpha 0: no background
    int align = AlignLeftMiddle;
    int edges = EdgesFromTable;
    int colSpan = 1;
    int rowSpan = 1;
    bool covered = false;    // inside another cell's span
    // How the text fits the cell (no word is broken): the font it is drawn
    // in (`font`, or a smaller size of it), its number of lines, and whether
    // its one line is the text itself.
    int fitFont = 0;
    int lineCount = 1;
    bool wholeText = false;
};

// The cells of a laid-out table: each one's text, and the rest of it
// (`text` empty) among `formats`, which the cells alike share: a long table
// holds a few of them, so a cell costs its text and an index. Read as a
// sequence of whole cells, each made when it is read.
struct TableCells
{
    std::vector<QString> texts;
    std::vector<quint32> formatOf;
    std::vector<TableCellOut> formats;

    class const_iterator
    {
    public:
        using value_type = TableCellOut;
        using difference_type = std::ptrdiff_t;
        const_iterator(const TableCells* cells, size_t i)
            : m_cells(cells),
              m_i(i)
        {
        }
        TableCellOut operator*() const { return (*m_cells)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const TableCells* m_cells;
        size_t m_i;
    };

    size_t size() const { return texts.size(); }
    bool empty() const { return texts.empty(); }
    const TableCellOut& format(size_t i) const { return formats[formatOf[i]]; }
    TableCellOut operator[](size_t i) const
    {
        TableCellOut out = format(i);
        out.text = texts[i];
        return out;
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
};

struct TableOut
{
    int rows = 0;
    int cols = 0;
    std::vector<double> colWidths;
    std::vector<double> rowHeights;     // as laid out
    std::vector<double> setHeights;     // as set (0: automatic)
    std::vector<bool> header;
    TableCells cells;                   // row-major
    double left = 0;                    // x of the left edge on the page
    int border = BorderAll;
    double pen = 15, penLR = 30, penTB = 30;
    int firstPage = 0;                  // 1-based
    int lastPage = 0;
    bool rowSpans = false;              // some cell spans rows

    size_t index(int row, int col) const { return size_t(row - 1) * size_t(cols) + size_t(col - 1); }
    TableCellOut cell(int row, int col) const { return cells[index(row, col)]; }
    // The parts of a cell without making it whole.
    const QString& cellText(int row, int col) const { return cells.texts[index(row, col)]; }
    const TableCellOut& cellFormat(int row, int col) const { return cells.format(index(row, col)); }
    double width() const;
};

// The flow of the document in the order it was built, for export.
struct Run
{
    QString text;            // as printed; may hold tab characters
    int font = 0;
    QRgb color = 0xff000000;
};

struct Block
{
    enum Kind { Line, Table, PageBreak };
    Kind kind = Line;
    int align = AlignLeftMiddle;   // Line
    std::vector<Run> runs;         // Line; none for an empty line
    int table = -1;                // Table
};

} // namespace vp

class VPDocument
{
    friend struct vp::PageStore;
    friend struct vp::Page;

public:
    VPDocument();
    virtual ~VPDocument();
    VPDocument(const VPDocument&) = delete;
    VPDocument& operator=(const VPDocument&) = delete;

    // ---- The document -------------------------------------------------
    // Starts a new document with one empty page (an open one is discarded).
    void StartDoc();
    // Ends the document: places what is pending and writes the export that
    // was asked for (ExportFile). False when that export failed.
    bool EndDoc();
    // Discards the document: no pages remain.
    void KillDoc();
    // Ends the current line and starts a new page.
    void NewPage();
    bool IsDocOpen() const { return m_docOpen; }
    int PageCount() const { return int(m_pages.size()); }
    const vp::Page& page(int number) const { return m_pages[size_t(number - 1)]; }   // from 1
    // The running header and footer of a page with the page number and count put in.
    QString pageHeader(int number) const;
    QString pageFooter(int number) const;

    // ---- Running text -------------------------------------------------
    // Writes text at the current position; a line break (CR LF, CR or LF)
    // ends the current line. Tabs advance to the next multiple of TabWidth.
    void Text(const QString& text);
    // Writes text as a paragraph: the text, then the end of its line.
    void Paragraph(const QString& text);
    int TextAlign() const { return m_textAlign; }
    void setTextAlign(int code);
    double TabWidth() const { return m_tabWidth; }
    void setTabWidth(double twips);
    double CurrentX() const;
    double CurrentY() const { return m_y; }
    void setCurrentY(double twips);

    // ---- The document font --------------------------------------------
    QString FontName() const { return m_font.name; }
    void setFontName(const QString& name);      // an empty name changes nothing
    double FontSize() const { return m_font.size; }
    void setFontSize(double points);
    bool FontBold() const { return m_font.bold; }
    void setFontBold(bool on);
    bool FontItalic() const { return m_font.italic; }
    void setFontItalic(bool on);
    bool FontUnderline() const { return m_font.underline; }
    void setFontUnderline(bool on);
    QColor TextColor() const { return QColor::fromRgba(m_textColor); }
    void setTextColor(const QColor& color);

    // ---- Page set-up --------------------------------------------------
    int PaperSize() const { return m_paperSize; }
    bool setPaperSize(int code);                // codes of VPPaper.h
    int Orientation() const { return m_orientation; }
    void setOrientation(int orientation);       // 0 portrait, 1 landscape
    double PageWidth() const;
    double PageHeight() const;

    double MarginLeft() const { return m_marginLeft; }
    double MarginRight() const { return m_marginRight; }
    double MarginTop() const { return m_marginTop; }
    double MarginBottom() const { return m_marginBottom; }
    double MarginHeader() const { return m_marginHeader; }
    double MarginFooter() const { return m_marginFooter; }
    // In twips, or as a measurement text ("2.5cm", "1in", "72pt", "25mm",
    // "1440"); a text that is no measurement changes nothing and gives false.
    void setMarginLeft(double twips);
    void setMarginRight(double twips);
    void setMarginTop(double twips);
    void setMarginBottom(double twips);
    void setMarginHeader(double twips);
    void setMarginFooter(double twips);
    bool setMarginLeft(const QString& measure);
    bool setMarginRight(const QString& measure);
    bool setMarginTop(const QString& measure);
    bool setMarginBottom(const QString& measure);
    bool setMarginHeader(const QString& measure);
    bool setMarginFooter(const QString& measure);

    // ---- Running header and footer ------------------------------------
    // "%d" stands for the page number, "%t" for the page count, "%%" for a
    // percent sign; "|" divides the text into left, centre and right parts
    // ("Tessarin||Trang %d"); a text without "|" is centred.
    QString Header() const { return m_header; }
    void setHeader(const QString& text);
    QString Footer() const { return m_footer; }
    void setFooter(const QString& text);
    QString HeaderFontName() const { return m_headerFont.name; }
    void setHeaderFontName(const QString& name);
    double HeaderFontSize() const { return m_headerFont.size; }
    void setHeaderFontSize(double points);

    // ---- Tables -------------------------------------------------------
    void StartTable();
    void EndTable();
    bool IsTableOpen() const { return bool(m_table); }
    int TableBorder() const { return m_tableBorder; }
    void setTableBorder(int code);
    double TablePen() const { return m_tablePen; }         // lines inside a table
    void setTablePen(double twips);
    double TablePenLR() const { return m_tablePenLR; }     // left and right border
    void setTablePenLR(double twips);
    double TablePenTB() const { return m_tablePenTB; }     // top and bottom border
    void setTablePenTB(double twips);
    int TableAlign() const { return m_tableAlign; }
    void setTableAlign(int code);

    // A table setting of a range of cells (rows and columns from 1; row 0 or
    // column 0 stands for every row or column; row2/col2 0 means the same as
    // row1/col1). Reads address the open table, else the last one ended.
    QVariant TableCell(int setting, int row1 = 0, int col1 = 0, int row2 = 0, int col2 = 0) const;
    void setTableCell(int setting, int row1, int col1, int row2, int col2, const QVariant& value);
    void setTableCell(int setting, int row, int col, const QVariant& value);
    void setTableCell(int setting, const QVariant& value);

    // The texts of the open table's cells row by row from the first, as
    // CellText sets them one by one in the current font and colour; the
    // table grows by the rows they need. A table none of whose cells has a
    // text yet takes the list over as it is, without a copy of it.
    void setTableTexts(std::vector<QString> texts);

    int tableCount() const { return int(m_tables.size()); }
    const vp::TableOut& table(int index) const { return m_tables[size_t(index)]; }   // 0-based

    // ---- Export -------------------------------------------------------
    // EndDoc writes the document into ExportFile in ExportFormat (4 RTF,
    // 6 PDF); the request serves one document and is then cleared.
    int ExportFormat() const { return m_exportFormat; }
    void setExportFormat(int format);
    QString ExportFile() const;
    void setExportFile(const QString& path);
    // Why the last document's export was not written (failed() false when
    // it was, or when none was asked for); ExportError() is its detail.
    const vp::FileError& ExportFileError() const { return m_exportError; }
    QString ExportError() const { return m_exportError.detail; }

    const std::vector<vp::Block>& flow() const { return m_flow; }
    vp::FontTable& fonts() const { return *m_fonts; }
    int headerFontId() const;

    // Cell padding, twips.
    static constexpr double CellPadX = 50.0;
    static constexpr double CellPadY = 10.0;

protected:
    // Called when pages are added, changed or removed.
    virtual void documentChanged() {}
    // Called when a new document starts or the document is discarded, before documentChanged().
    virtual void documentReset() {}

private:
    struct OpenTable;
    struct ResolvedCell;

    void ensureDoc();
    void addPage();
    double bodyTop() const { return m_marginTop; }
    double bodyBottom() const;
    double printableWidth() const;
    int currentFontId() const;
    void flushLine();
    void layoutLine(std::vector<vp::Run>& runs, bool recordFlow);
    // Placing a table on the pages: which rows go on which page and where,
    // then each page's share of rows recorded as a run.
    struct RowPlacement;
    void placeTable(vp::TableOut& table);
    std::vector<RowPlacement> paginateTable(const vp::TableOut& table);
    void recordTableRuns(int tableIndex, const std::vector<RowPlacement>& placed);
    // The items of a page's table rows and running text, in drawing order.
    void makePageItems(const vp::PageStore& store, vp::PageItemLists& out) const;
    void emitTableRun(const vp::TableRun& run, vp::PageItemLists& out) const;
    // The settings of a cell as they apply; forLayout leaves out its text and font settings.
    ResolvedCell resolveCell(const OpenTable& t, int row, int col, bool forLayout = false) const;
    double resolvedColWidth(const OpenTable& t, int col) const;
    double naturalRowHeight(const OpenTable& t, int row) const;
    double cellTextHeight(int font, const QString& text, double width) const;
    double fitCell(vp::TableCellOut& cell, const QString& text, double width) const;
    void resizeTable(OpenTable& t, int rows, int cols);
    void setMargin(double& field, double twips);
    void snapshotPageHeader();
    QString resolvePlaceholders(const QString& text, int page) const;

    std::unique_ptr<vp::FontTable> m_fonts;
    std::vector<vp::Page> m_pages;
    std::vector<vp::TableOut> m_tables;
    std::vector<vp::Block> m_flow;
    std::unique_ptr<OpenTable> m_table;
    std::vector<vp::Run> m_line;   // runs of the line not yet ended
    bool m_docOpen = false;
    double m_y = 0;

    vp::FontSpec m_font;
    mutable int m_fontId = -1;    // interned m_font, -1 when it changed
    QRgb m_textColor = 0xff000000;
    int m_textAlign = vp::AlignLeftMiddle;
    double m_tabWidth = 60;

    int m_paperSize = 9;
    int m_orientation = vp::Portrait;
    double m_marginLeft = 1440, m_marginRight = 1440, m_marginTop = 1440, m_marginBottom = 1440;
    double m_marginHeader = 720, m_marginFooter = 720;

    QString m_header;
    QString m_footer;
    vp::FontSpec m_headerFont;

    int m_tableBorder = vp::BorderAll;
    double m_tablePen = 15, m_tablePenLR = 30, m_tablePenTB = 30;
    int m_tableAlign = vp::TableFollowsText;

    int m_exportFormat = vp::ExportNone;
    QString m_exportFile;         // asked for, not yet taken by a document
    QString m_docExportFile;      // taken by the open document
    vp::FileError m_exportError;
};
