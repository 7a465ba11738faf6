/*
 * Builds the report document from its commands and lays each text line out onto the pages as soon
 * as the line ends. Text collects runs in m_line; a line break, Paragraph, NewPage, setCurrentY or
 * EndDoc calls flushLine, which records a Line block in m_flow for export and hands the runs to
 * layoutLine, which wraps them and appends positioned text items to the last page, adding a page
 * when the body is full. A page's full item list merges its own items with its table rows and is
 * made only when read; PageStore::made caches it until layoutLine adds to that page. An export
 * request set with setExportFile is taken by StartDoc and written by EndDoc.
 */
#include "platform/print/VPDocument.h"

#include "platform/print/VPMeasure.h"
#include "platform/print/VPPaper.h"
#include "platform/print/VPRender.h"
#include "platform/print/VPRtfWriter.h"
#include "platform/print/VPTableModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vp;

// ---------------------------------------------------------------------------

VPDocument::VPDocument()
    : m_fonts(std::make_unique<FontTable>())
{
    // The body and the header font start with the same face; the header is smaller, in points.
    m_font.name = u"Times New Roman"_s;
    m_font.size = 12;
    m_headerFont.name = u"Times New Roman"_s;
    m_headerFont.size = 8;
}

VPDocument::~VPDocument() = default;

// ---- the document ---------------------------------------------------------

void VPDocument::StartDoc()
{
    // Everything of the previous document goes, open or not; the export request made before this
    // call becomes this document's own.
    m_table.reset();
    m_line.clear();
    m_pages.clear();
    m_tables.clear();
    m_flow.clear();
    // A setExportFile made while the document is open lands in m_exportFile again, and EndDoc uses
    // it only when the document took no request here.
    m_docExportFile = m_exportFile;
    m_exportFile.clear();
    m_exportError = {};
    m_docOpen = true;
    // The new document has its first page before the notifications, and documentReset runs before
    // documentChanged as the header promises.
    addPage();
    documentReset();
    documentChanged();
}

bool VPDocument::EndDoc()
{
    // Ending a closed document writes no export and reports success.
    if (!m_docOpen)
        return true;
    // A table still open and the line still pending are placed first, so the export below sees all
    // the content.
    if (m_table)
        EndTable();
    if (!m_line.empty())
        flushLine();
    m_docOpen = false;

    // The request taken at StartDoc wins; for example StartDoc with "a.rtf" pending, then
    // setExportFile("b.rtf"), writes a.rtf. Both are cleared either way, so the request serves one
    // document.
    const QString file = !m_docExportFile.isEmpty() ? m_docExportFile : m_exportFile;
    m_docExportFile.clear();
    m_exportFile.clear();
    m_exportError = {};
    bool ok = true;
    // No file asked for: nothing is written and the result stays true with an empty error.
    if (!file.isEmpty()) {
        if (m_exportFormat == ExportRtf)
            ok = writeRtf(*this, file, &m_exportError);
        else if (m_exportFormat == ExportPdf)
            ok = savePdf(*this, file, &m_exportError);
        else {
            // Only the two export formats write anything; any other format with a file fails with
            // NoFormat.
            ok = false;
            m_exportError = {FileError::Kind::NoFormat, u"No export format chosen for %1"_s.arg(file)};
        }
    }
    documentChanged();
    return ok;
}

// Leaves no page at all, so PageCount() is 0 until the next command opens a document;
// m_exportError keeps the last document's result.
void VPDocument::KillDoc()
{
    m_table.reset();
    m_line.clear();
    m_pages.clear();
    m_tables.clear();
    m_flow.clear();
    m_docOpen = false;
    m_docExportFile.clear();
    m_exportFile.clear();
    // With no page to follow, the position goes back to the top margin for the next document.
    m_y = bodyTop();
    documentReset();
    documentChanged();
}

void VPDocument::NewPage()
{
    // On a closed document ensureDoc already makes the first page, so NewPage then yields two
    // pages.
    ensureDoc();
    if (!m_line.empty())
        flushLine();
    addPage();
    Block b;
    // The break is recorded in the flow so the RTF export breaks its page at the same point.
    b.kind = Block::PageBreak;
    m_flow.push_back(std::move(b));
    documentChanged();
}

void VPDocument::ensureDoc()
{
    if (!m_docOpen)
        StartDoc();
}

// A page copies the current set-up, so later paper, orientation and margin changes reach only
// pages added after them; header and footer of the last page are refreshed by snapshotPageHeader.
void VPDocument::addPage()
{
    Page p(this);
    p.size = QSizeF(PageWidth(), PageHeight());
    p.paperSize = m_paperSize;
    p.orientation = m_orientation;
    p.marginLeft = m_marginLeft;
    p.marginRight = m_marginRight;
    p.marginTop = m_marginTop;
    p.marginBottom = m_marginBottom;
    p.headerMargin = m_marginHeader;
    p.footerMargin = m_marginFooter;
    p.header = m_header;
    p.footer = m_footer;
    p.headerFont = headerFontId();
    m_pages.push_back(std::move(p));
    m_y = bodyTop();
}

double VPDocument::bodyBottom() const { return PageHeight() - m_marginBottom; }

double VPDocument::printableWidth() const { return PageWidth() - m_marginLeft - m_marginRight; }

// One pass, consuming two characters per placeholder; for page 2 of 5, "Page %d of %t" gives "Page
// 2 of 5" and "%%d" gives "%d". An unknown pair such as "%x" and a lone "%" at the end are copied
// unchanged.
QString VPDocument::resolvePlaceholders(const QString& text, int page) const
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == u'd') {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (n == u't') {
                out += QString::number(PageCount());
                ++i;
                continue;
            }
            if (n == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString VPDocument::pageHeader(int number) const { return resolvePlaceholders(page(number).header, number); }

QString VPDocument::pageFooter(int number) const { return resolvePlaceholders(page(number).footer, number); }

// ---- the items of a page ------------------------------------------------

const PageItemLists& PageStore::lists() const
{
    // A page without table rows has nothing to merge, so its own lists are returned as they are
    // and nothing is cached.
    if (runs.empty())
        return own;
    // Built once and kept; layoutLine drops it whenever it adds text to the page, so a stale merge
    // is never returned.
    if (!made) {
        made = std::make_unique<PageItemLists>();
        doc->makePageItems(*this, *made);
    }
    return *made;
}

// Returns a copy and never fills the cache when it is empty, so one pass over many pages does not
// keep every page's merged lists alive.
PageItemLists Page::items() const
{
    if (store->runs.empty())
        return store->own;
    if (store->made)
        return *store->made;
    PageItemLists out;
    store->doc->makePageItems(*store, out);
    return out;
}

// Rebuilds the build order: each run records how many of the page's own items of each kind came
// before its rows, and those are copied just before the run's own items are emitted.
void VPDocument::makePageItems(const PageStore& store, PageItemLists& out) const
{
    const PageItemLists& own = store.own;
    // Room for every item at once: a box, a text, two lines per cell.
    size_t cells = own.cells.size();
    // The reservation counts one box per cell of every run; for a run of 10 rows of a 3-column
    // table, 30 cells reserve 30 more texts and 60 plus 64 more lines.
    for (const TableRun& run : store.runs)
        cells += run.rows.size() * size_t(m_tables[size_t(run.table)].cols);
    out.cells.reserve(cells);
    out.texts.reserve(own.texts.size() + cells);
    out.lines.reserve(own.lines.size() + 2 * cells + 64);
    out.fills.reserve(own.fills.size());

    size_t fills = 0, lines = 0, texts = 0, boxes = 0;
    // Copies from the last copied index up to end and advances it; this needs the counts of
    // successive runs not to fall and not to exceed the own list sizes.
    auto copyOwn = [](const auto& from, auto& to, size_t& done, size_t end) {
        to.insert(to.end(), from.begin() + qsizetype(done), from.begin() + qsizetype(end));
        done = end;
    };
    for (const TableRun& run : store.runs) {
        copyOwn(own.fills, out.fills, fills, run.fillsBefore);
        copyOwn(own.lines, out.lines, lines, run.linesBefore);
        copyOwn(own.texts, out.texts, texts, run.textsBefore);
        copyOwn(own.cells, out.cells, boxes, run.cellsBefore);
        emitTableRun(run, out);
    }
    copyOwn(own.fills, out.fills, fills, own.fills.size());
    copyOwn(own.lines, out.lines, lines, own.lines.size());
    copyOwn(own.texts, out.texts, texts, own.texts.size());
    copyOwn(own.cells, out.cells, boxes, own.cells.size());
}

// ---- running text ---------------------------------------------------------

int VPDocument::currentFontId() const
{
    // Interned lazily and cached in the mutable m_fontId; every font setter that changes something
    // resets it to -1.
    if (m_fontId < 0)
        m_fontId = m_fonts->intern(m_font);
    return m_fontId;
}

void VPDocument::Text(const QString& text)
{
    ensureDoc();
    const int font = currentFontId();
    // A capitals font upper-cases each piece before it is stored, so measuring and printing use
    // the upper-case text.
    const bool caps = m_fonts->capitals(font);
    auto append = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        QString piece = text.mid(from, to - from);
        if (caps)
            piece = piece.toUpper();
        // A piece in the same font and colour as the last pending run is appended to it, keeping
        // one run per change of style.
        if (!m_line.empty() && m_line.back().font == font && m_line.back().color == m_textColor)
            m_line.back().text += piece;
        else
            m_line.push_back(Run{piece, font, m_textColor});
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c))
            continue;
        append(start, i);
        flushLine();
        // CR LF counts as one break; "a\r\nb" places the line "a" and leaves "b" pending.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    append(start, n);
    documentChanged();
}

void VPDocument::Paragraph(const QString& text)
{
    Text(text);
    // Ends the line only when the text did not already end with a break; an empty text ends the
    // line, which gives an empty line if nothing was pending.
    if (text.isEmpty() || !isLineBreak(text.back()))
        flushLine();
    documentChanged();
}

void VPDocument::flushLine()
{
    std::vector<Run> runs;
    // The swap leaves m_line empty before layout starts.
    runs.swap(m_line);
    layoutLine(runs, true);
}

void VPDocument::layoutLine(std::vector<Run>& runs, bool recordFlow)
{
    // The flow keeps the unwrapped runs; export does its own wrapping from them.
    if (recordFlow) {
        Block b;
        b.kind = Block::Line;
        b.align = m_textAlign;
        b.runs = runs;
        m_flow.push_back(std::move(b));
    }

    FontTable& fonts = *m_fonts;
    const double avail = printableWidth();
    const int h = horizontalOf(m_textAlign);

    // Pieces of one visual line: text, font, colour, x from the line start.
    struct Piece
    {
        QString text;
        int font;
        QRgb color;
        double x;
        double width;
    };
    std::vector<std::vector<Piece>> lines;
    std::vector<double> lineWidths;

    // Fast path: a line with no tabs whose total width fits becomes one visual line of its runs
    // unchanged.
    bool simple = true;
    double total = 0;
    for (const Run& r : runs) {
        if (r.text.contains(u'\t')) {
            simple = false;
            break;
        }
        total += fonts.width(r.font, r.text);
    }
    // LayoutEps lets a line that fits within rounding stay unbroken.
    if (simple && total <= avail + LayoutEps) {
        std::vector<Piece> line;
        double x = 0;
        for (const Run& r : runs) {
            if (r.text.isEmpty())
                continue;
            const double w = fonts.width(r.font, r.text);
            line.push_back(Piece{r.text, r.font, r.color, x, w});
            x += w;
        }
        lines.push_back(std::move(line));
        lineWidths.push_back(x);
    } else {
        // Words, blanks and tabs, placed one after another; a word that would
        // pass the right margin starts a new line.
        enum Kind { Word, Blank, Tab };
        struct Atom
        {
            QString text;
            int font;
            QRgb color;
            Kind kind;
        };
        std::vector<Atom> atoms;
        for (const Run& r : runs) {
            qsizetype i = 0;
            const qsizetype n = r.text.size();
            while (i < n) {
                const QChar c = r.text.at(i);
                qsizetype j = i + 1;
                Kind k = Word;
                if (c == u'\t') {
                    k = Tab;
                } else if (c == u' ') {
                    k = Blank;
                    while (j < n && r.text.at(j) == u' ')
                        ++j;
                } else {
                    while (j < n && r.text.at(j) != u' ' && r.text.at(j) != u'\t')
                        ++j;
                }
                atoms.push_back(Atom{r.text.mid(i, j - i), r.font, r.color, k});
                i = j;
            }
        }

        std::vector<Piece> line;
        double x = 0;
        double contentEnd = 0;
        // Drops trailing blank pieces and trailing spaces of the last piece, keeps tab pieces, and
        // records contentEnd, the width without trailing blanks, which the alignment offset below
        // uses.
        auto endLine = [&] {
            while (!line.empty() && line.back().text.trimmed().isEmpty() && line.back().text != u"\t"_s)
                line.pop_back();
            if (!line.empty() && line.back().text != u"\t"_s && line.back().text.endsWith(u' ')) {
                Piece& last = line.back();
                while (last.text.endsWith(u' '))
                    last.text.chop(1);
                last.width = fonts.width(last.font, last.text);
            }
            lines.push_back(std::move(line));
            lineWidths.push_back(contentEnd);
            line.clear();
            x = 0;
            contentEnd = 0;
        };
        // Joins a piece to the previous one when font and colour match and they touch, so a word
        // and its following blank print as one item.
        auto push = [&](const QString& text, int font, QRgb color, double w) {
            if (!line.empty() && line.back().font == font && line.back().color == color
                && line.back().text != u"\t"_s && std::abs(line.back().x + line.back().width - x) < 1e-6) {
                line.back().text += text;
                line.back().width += w;
            } else {
                line.push_back(Piece{text, font, color, x, w});
            }
            x += w;
        };
        // A tab width of 1 twip or less falls back to 60 twips.
        const double tab = m_tabWidth > 1 ? m_tabWidth : 60.0;
        for (Atom& a : atoms) {
            if (a.kind == Tab) {
                // Next stop strictly after x: with tab 720, x 800 goes to 1440, and x 720 also
                // goes to 1440, so a tab at a stop advances a full stop.
                const double next = (std::floor(x / tab + 1e-9) + 1) * tab;
                line.push_back(Piece{u"\t"_s, a.font, a.color, x, next - x});
                x = next;
                contentEnd = x;
                continue;
            }
            const double w = fonts.width(a.font, a.text);
            if (a.kind == Blank) {
                // Blanks at the start of the first line are kept; only wrapped lines lose them.
                if (x == 0 && !lines.empty())
                    continue;   // no blanks at the start of a wrapped line
                push(a.text, a.font, a.color, w);
                continue;
            }
            // An overflowing word starts a new line only when the current one holds content, so no
            // empty line is emitted before it.
            if (x + w > avail + LayoutEps && contentEnd > 0)
                endLine();
            // The avail guard keeps a zero or negative printable width from splitting every word;
            // each part after the first starts a line, and the last part stays open for what
            // follows.
            if (w > avail + LayoutEps && avail > 0) {
                // a word wider than the line: break it between characters
                std::vector<QString> parts;
                wrapLine(fonts, a.font, a.text, avail, parts);
                for (size_t i = 0; i < parts.size(); ++i) {
                    if (i > 0)
                        endLine();
                    push(parts[i], a.font, a.color, fonts.width(a.font, parts[i]));
                    contentEnd = x;
                }
                continue;
            }
            push(a.text, a.font, a.color, w);
            contentEnd = x;
        }
        endLine();
    }

    const double left = m_marginLeft;
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::vector<Piece>& line = lines[li];
        double ascent = 0;
        double height = 0;
        for (const Piece& p : line) {
            ascent = std::max(ascent, fonts.ascent(p.font));
            height = std::max(height, fonts.lineHeight(p.font));
        }
        // A line with no visible piece, such as an empty paragraph, still takes the height of its
        // first run's font or of the current font.
        if (height <= 0) {
            const int f = runs.empty() ? currentFontId() : runs.front().font;
            ascent = fonts.ascent(f);
            height = fonts.lineHeight(f);
        }
        // A page is added only when the line would pass the bottom margin and the position is
        // below the top margin, so a line taller than the body still lands on a page instead of
        // adding pages without end.
        if (m_y + height > bodyBottom() + LayoutEps && m_y > bodyTop() + LayoutEps)
            addPage();
        const double lw = lineWidths[li];
        // Alignment codes map to 0 left, 1 centre, other right; centring a 3000-twip line in 9000
        // twips shifts it by 3000.
        const double offset = h == 0 ? 0.0 : h == 1 ? (avail - lw) / 2.0 : avail - lw;
        PageStore& page = *m_pages.back().store;
        // Invalidates the page's merged lists, which now lack this line.
        page.made.reset();
        for (const Piece& p : line) {
            if (p.text == u"\t"_s || p.text.isEmpty())
                continue;
            // Text items are anchored at the baseline, m_y plus the line's largest ascent, and
            // carry table -1 as running text.
            page.own.texts.push_back(
                TextItem{QPointF(left + offset + p.x, m_y + ascent), p.width, p.text, p.font, p.color, -1, 0, 0});
        }
        m_y += height;
    }
}

void VPDocument::setTextAlign(int code) { m_textAlign = normalAlign(code); }

// Zero, negative and NaN widths are ignored.
void VPDocument::setTabWidth(double twips)
{
    if (twips > 0)
        m_tabWidth = twips;
}

double VPDocument::CurrentX() const
{
    // Measures only the pending runs, with each tab measured as a blank rather than at its tab
    // stop.
    double x = m_marginLeft;
    for (const Run& r : m_line)
        x += m_fonts->width(r.font, QString(r.text).replace(u'\t', u' '));
    return x;
}

void VPDocument::setCurrentY(double twips)
{
    ensureDoc();
    // Pending text is placed at the old position first; the clamp allows positions above the top
    // margin.
    if (!m_line.empty())
        flushLine();
    m_y = std::clamp(twips, 0.0, PageHeight());
}

// ---- the document font ----------------------------------------------------

void VPDocument::setFontName(const QString& name)
{
    // A blank name is ignored, and the same name keeps the interned font id.
    if (name.trimmed().isEmpty() || name == m_font.name)
        return;
    m_font.name = name;
    m_fontId = -1;
}

void VPDocument::setFontSize(double points)
{
    // The negated test also rejects NaN; sizes above 1638 points are capped.
    if (!(points > 0) || points == m_font.size)
        return;
    m_font.size = std::min(points, 1638.0);
    m_fontId = -1;
}

void VPDocument::setFontBold(bool on)
{
    if (on != m_font.bold) {
        m_font.bold = on;
        m_fontId = -1;
    }
}

void VPDocument::setFontItalic(bool on)
{
    if (on != m_font.italic) {
        m_font.italic = on;
        m_fontId = -1;
    }
}

void VPDocument::setFontUnderline(bool on)
{
    if (on != m_font.underline) {
        m_font.underline = on;
        m_fontId = -1;
    }
}

void VPDocument::setTextColor(const QColor& color)
{
    // An invalid colour leaves the text colour as it is.
    if (color.isValid())
        m_textColor = color.rgba();
}

// ---- page set-up ----------------------------------------------------------

bool VPDocument::setPaperSize(int code)
{
    // Unknown paper codes are rejected and the paper stays unchanged.
    if (!isPaperCode(code))
        return false;
    m_paperSize = code;
    return true;
}

void VPDocument::setOrientation(int orientation)
{
    // Any value other than Landscape means portrait.
    m_orientation = orientation == Landscape ? Landscape : Portrait;
}

double VPDocument::PageWidth() const
{
    const QSizeF s = paperSize(m_paperSize);
    // Landscape swaps the paper's width and height.
    return m_orientation == Landscape ? s.height() : s.width();
}

double VPDocument::PageHeight() const
{
    const QSizeF s = paperSize(m_paperSize);
    return m_orientation == Landscape ? s.width() : s.height();
}

// Non-finite values are ignored and negative ones become 0. Layout reads these fields at once
// (left offset, printable width, body bottom), while a page records them only when it is added.
void VPDocument::setMargin(double& field, double twips)
{
    if (!std::isfinite(twips))
        return;
    field = std::max(0.0, twips);
}

void VPDocument::setMarginLeft(double twips) { setMargin(m_marginLeft, twips); }
void VPDocument::setMarginRight(double twips) { setMargin(m_marginRight, twips); }
void VPDocument::setMarginTop(double twips) { setMargin(m_marginTop, twips); }
void VPDocument::setMarginBottom(double twips) { setMargin(m_marginBottom, twips); }
void VPDocument::setMarginHeader(double twips) { setMargin(m_marginHeader, twips); }
void VPDocument::setMarginFooter(double twips) { setMargin(m_marginFooter, twips); }

// Each text form parses the measurement into twips and calls the numeric setter; on a parse
// failure the margin is untouched and the result is false.
#define VP_MARGIN_FROM_TEXT(Name)                                                                        \
    bool VPDocument::setMargin##Name(const QString& measure)                                            \
    {                                                                                                    \
        double t = 0;                                                                                    \
        if (!parseMeasure(measure, &t))                                                                  \
            return false;                                                                                \
        setMargin##Name(t);                                                                              \
        return true;                                                                                     \
    }
VP_MARGIN_FROM_TEXT(Left)
VP_MARGIN_FROM_TEXT(Right)
VP_MARGIN_FROM_TEXT(Top)
VP_MARGIN_FROM_TEXT(Bottom)
VP_MARGIN_FROM_TEXT(Header)
VP_MARGIN_FROM_TEXT(Footer)
#undef VP_MARGIN_FROM_TEXT

// ---- running header and footer --------------------------------------------

int VPDocument::headerFontId() const { return m_fonts->intern(m_headerFont); }

// Only the last page takes the new header, footer and header font; finished pages keep theirs, and
// outside a document the values wait for the next page.
void VPDocument::snapshotPageHeader()
{
    if (!m_docOpen || m_pages.empty())
        return;
    Page& p = m_pages.back();
    p.header = m_header;
    p.footer = m_footer;
    p.headerFont = headerFontId();
    documentChanged();
}

void VPDocument::setHeader(const QString& text)
{
    m_header = text;
    snapshotPageHeader();
}

void VPDocument::setFooter(const QString& text)
{
    m_footer = text;
    snapshotPageHeader();
}

void VPDocument::setHeaderFontName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    m_headerFont.name = name;
    snapshotPageHeader();
}

void VPDocument::setHeaderFontSize(double points)
{
    if (!(points > 0))
        return;
    // Unlike the body font size, the header size has no upper cap.
    m_headerFont.size = points;
    snapshotPageHeader();
}

// ---- export ---------------------------------------------------------------

void VPDocument::setExportFormat(int format) { m_exportFormat = format; }

// A pending request is reported before the one the open document already took.
QString VPDocument::ExportFile() const { return m_exportFile.isEmpty() ? m_docExportFile : m_exportFile; }

// The path is stored trimmed, so a blank path clears the request.
void VPDocument::setExportFile(const QString& path) { m_exportFile = path.trimmed(); }
