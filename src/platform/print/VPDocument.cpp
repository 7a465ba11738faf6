#include "platform/print/VPDocument.h"

#include "platform/print/VPMeasure.h"
#include "platform/print/VPPaper.h"
#include "platform/print/VPRender.h"
#include "platform/print/VPRtfWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

constexpr double kEps = 0.5;            // twips
constexpr int kMaxRows = 1000000;
constexpr int kMaxCols = 1000;
constexpr QRgb kBlack = 0xff000000;

int normalAlign(int code) { return code < 0 || code > 8 ? int(AlignLeftMiddle) : code; }
// 0 left, 1 centre, 2 right
int horizontalOf(int code) { return normalAlign(code) % 3; }
// 0 top, 1 bottom, 2 middle
int verticalOf(int code) { return normalAlign(code) / 3; }

template <class T>
struct Slot
{
    T value{};
    quint32 seq = 0;
    void set(const T& v, quint32 s)
    {
        value = v;
        seq = s;
    }
};

// Settings that a whole table, a row, a column or a cell may carry; the one
// set last wins.
struct Props
{
    Slot<int> align;
    Slot<QString> fontName;
    Slot<double> fontSize;
    Slot<bool> bold;
    Slot<bool> italic;
    Slot<bool> underline;
    Slot<QRgb> fore;
    Slot<QRgb> back;
    Slot<int> edges;
};

template <class T>
const Slot<T>* latest(std::initializer_list<const Slot<T>*> list)
{
    const Slot<T>* best = nullptr;
    for (const Slot<T>* s : list)
        if (s && s->seq && (!best || s->seq > best->seq))
            best = s;
    return best;
}

// A colour given as a QColor, or as a number in the 0xBBGGRR order the
// report code writes its colours in.
QRgb colorFromVariant(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QColor)
        return v.value<QColor>().rgba();
    if (v.metaType().id() == QMetaType::QString)
        return QColor::fromString(v.toString()).rgba();
    const qint64 n = v.toLongLong();
    if (n < 0)
        return 0;   // no colour
    return qRgb(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
}

QVariant colorToVariant(QRgb c) { return QVariant::fromValue(QColor::fromRgba(c)); }

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Splits a text at its line breaks (CR LF, CR or LF).
std::vector<QString> hardLines(const QString& text)
{
    std::vector<QString> out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c))
            continue;
        out.push_back(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    out.push_back(text.mid(start));
    return out;
}

// Breaks one line of a cell into lines no wider than avail: at blanks where
// it can, inside a word where a word alone is too wide.
void wrapLine(FontTable& fonts, int font, const QString& line, double avail, std::vector<QString>& out)
{
    if (avail <= 0 || fonts.width(font, line) <= avail + kEps) {
        out.push_back(line);
        return;
    }
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    QString cur;
    for (const QString& w : words) {
        const QString cand = cur.isEmpty() ? w : cur + u' ' + w;
        if (fonts.width(font, cand) <= avail + kEps) {
            cur = cand;
            continue;
        }
        if (!cur.isEmpty()) {
            out.push_back(cur);
            cur.clear();
        }
        if (fonts.width(font, w) <= avail + kEps) {
            cur = w;
            continue;
        }
        QString piece;
        for (qsizetype i = 0; i < w.size(); ++i) {
            QString unit(w.at(i));
            if (w.at(i).isHighSurrogate() && i + 1 < w.size())
                unit += w.at(++i);
            if (!piece.isEmpty() && fonts.width(font, piece + unit) > avail + kEps) {
                out.push_back(piece);
                piece.clear();
            }
            piece += unit;
        }
        cur = piece;
    }
    if (!cur.isEmpty() || out.empty())
        out.push_back(cur);
}

void wrapText(FontTable& fonts, int font, const QString& text, double avail, std::vector<QString>& out)
{
    out.clear();
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\t')) {
        wrapLine(fonts, font, text, avail, out);
        return;
    }
    for (QString line : hardLines(text)) {
        line.replace(u'\t', u' ');
        wrapLine(fonts, font, line, avail, out);
    }
}

} // namespace

// ---------------------------------------------------------------------------

struct VPDocument::OpenTable
{
    struct Cell
    {
        QString text;
        int font = -1;              // document font when the text was set
        QRgb color = kBlack;
        int colSpan = 1;
        int rowSpan = 1;
        std::unique_ptr<Props> props;
    };

    int rows = 0;
    int cols = 0;
    std::vector<double> colWidth;   // NaN: not set
    std::vector<Slot<double>> rowHeight;
    Slot<double> allRowsHeight;
    std::vector<char> header;
    Props tableProps;
    std::vector<Props> rowProps;
    std::vector<Props> colProps;
    std::vector<Cell> cells;        // row-major
    quint32 seq = 0;

    Cell& cell(int r, int c) { return cells[size_t((r - 1) * cols + (c - 1))]; }
    const Cell& cell(int r, int c) const { return cells[size_t((r - 1) * cols + (c - 1))]; }
    double setHeight(int r) const
    {
        const Slot<double>* s = latest({&allRowsHeight, &rowHeight[size_t(r - 1)]});
        return s ? s->value : 0.0;
    }
};

struct VPDocument::ResolvedCell
{
    QString text;
    int font = 0;
    QRgb color = kBlack;
    QRgb back = 0;
    int align = AlignLeftMiddle;
    int edges = EdgesFromTable;
    FontSpec spec;
};

double TableOut::width() const
{
    double w = 0;
    for (double c : colWidths)
        w += c;
    return w;
}

// ---------------------------------------------------------------------------

VPDocument::VPDocument()
    : m_fonts(std::make_unique<FontTable>())
{
    m_font.name = u"Times New Roman"_s;
    m_font.size = 12;
    m_headerFont.name = u"Times New Roman"_s;
    m_headerFont.size = 8;
}

VPDocument::~VPDocument() = default;

// ---- the document ---------------------------------------------------------

void VPDocument::StartDoc()
{
    m_table.reset();
    m_line.clear();
    m_pages.clear();
    m_tables.clear();
    m_flow.clear();
    m_docExportFile = m_exportFile;
    m_exportFile.clear();
    m_exportError.clear();
    m_docOpen = true;
    addPage();
    documentChanged();
}

bool VPDocument::EndDoc()
{
    if (!m_docOpen)
        return true;
    if (m_table)
        EndTable();
    if (!m_line.empty())
        flushLine();
    m_docOpen = false;

    const QString file = !m_docExportFile.isEmpty() ? m_docExportFile : m_exportFile;
    m_docExportFile.clear();
    m_exportFile.clear();
    m_exportError.clear();
    bool ok = true;
    if (!file.isEmpty()) {
        if (m_exportFormat == ExportRtf)
            ok = writeRtf(*this, file, &m_exportError);
        else if (m_exportFormat == ExportPdf)
            ok = savePdf(*this, file, &m_exportError);
        else {
            ok = false;
            m_exportError = u"No export format chosen for %1"_s.arg(file);
        }
    }
    documentChanged();
    return ok;
}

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
    m_y = bodyTop();
    documentChanged();
}

void VPDocument::NewPage()
{
    ensureDoc();
    if (!m_line.empty())
        flushLine();
    addPage();
    Block b;
    b.kind = Block::PageBreak;
    m_flow.push_back(std::move(b));
    documentChanged();
}

void VPDocument::ensureDoc()
{
    if (!m_docOpen)
        StartDoc();
}

void VPDocument::addPage()
{
    Page p;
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

// ---- running text ---------------------------------------------------------

int VPDocument::currentFontId() const
{
    if (m_fontId < 0)
        m_fontId = m_fonts->intern(m_font);
    return m_fontId;
}

void VPDocument::Text(const QString& text)
{
    ensureDoc();
    const int font = currentFontId();
    const bool caps = m_fonts->capitals(font);
    auto append = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        QString piece = text.mid(from, to - from);
        if (caps)
            piece = piece.toUpper();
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
    if (text.isEmpty() || !isLineBreak(text.back()))
        flushLine();
    documentChanged();
}

void VPDocument::flushLine()
{
    std::vector<Run> runs;
    runs.swap(m_line);
    layoutLine(runs, true);
}

void VPDocument::layoutLine(std::vector<Run>& runs, bool recordFlow)
{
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

    bool simple = true;
    double total = 0;
    for (const Run& r : runs) {
        if (r.text.contains(u'\t')) {
            simple = false;
            break;
        }
        total += fonts.width(r.font, r.text);
    }
    if (simple && total <= avail + kEps) {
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
        const double tab = m_tabWidth > 1 ? m_tabWidth : 60.0;
        for (Atom& a : atoms) {
            if (a.kind == Tab) {
                const double next = (std::floor(x / tab + 1e-9) + 1) * tab;
                line.push_back(Piece{u"\t"_s, a.font, a.color, x, next - x});
                x = next;
                contentEnd = x;
                continue;
            }
            const double w = fonts.width(a.font, a.text);
            if (a.kind == Blank) {
                if (x == 0 && !lines.empty())
                    continue;   // no blanks at the start of a wrapped line
                push(a.text, a.font, a.color, w);
                continue;
            }
            if (x + w > avail + kEps && contentEnd > 0)
                endLine();
            if (w > avail + kEps && avail > 0) {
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
        if (height <= 0) {
            const int f = runs.empty() ? currentFontId() : runs.front().font;
            ascent = fonts.ascent(f);
            height = fonts.lineHeight(f);
        }
        if (m_y + height > bodyBottom() + kEps && m_y > bodyTop() + kEps)
            addPage();
        const double lw = lineWidths[li];
        const double offset = h == 0 ? 0.0 : h == 1 ? (avail - lw) / 2.0 : avail - lw;
        Page& page = m_pages.back();
        for (const Piece& p : line) {
            if (p.text == u"\t"_s || p.text.isEmpty())
                continue;
            page.texts.push_back(TextItem{QPointF(left + offset + p.x, m_y + ascent), p.width, p.text,
                                          p.font, p.color, -1, 0, 0});
        }
        m_y += height;
    }
}

void VPDocument::setTextAlign(int code) { m_textAlign = normalAlign(code); }

void VPDocument::setTabWidth(double twips)
{
    if (twips > 0)
        m_tabWidth = twips;
}

double VPDocument::CurrentX() const
{
    double x = m_marginLeft;
    for (const Run& r : m_line)
        x += m_fonts->width(r.font, QString(r.text).replace(u'\t', u' '));
    return x;
}

void VPDocument::setCurrentY(double twips)
{
    ensureDoc();
    if (!m_line.empty())
        flushLine();
    m_y = std::clamp(twips, 0.0, PageHeight());
}

// ---- the document font ----------------------------------------------------

void VPDocument::setFontName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == m_font.name)
        return;
    m_font.name = name;
    m_fontId = -1;
}

void VPDocument::setFontSize(double points)
{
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
    if (color.isValid())
        m_textColor = color.rgba();
}

// ---- page set-up ----------------------------------------------------------

bool VPDocument::setPaperSize(int code)
{
    if (!isPaperCode(code))
        return false;
    m_paperSize = code;
    return true;
}

void VPDocument::setOrientation(int orientation)
{
    m_orientation = orientation == Landscape ? Landscape : Portrait;
}

double VPDocument::PageWidth() const
{
    const QSizeF s = paperSize(m_paperSize);
    return m_orientation == Landscape ? s.height() : s.width();
}

double VPDocument::PageHeight() const
{
    const QSizeF s = paperSize(m_paperSize);
    return m_orientation == Landscape ? s.width() : s.height();
}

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
    m_headerFont.size = points;
    snapshotPageHeader();
}

// ---- export ---------------------------------------------------------------

void VPDocument::setExportFormat(int format) { m_exportFormat = format; }

QString VPDocument::ExportFile() const { return m_exportFile.isEmpty() ? m_docExportFile : m_exportFile; }

void VPDocument::setExportFile(const QString& path) { m_exportFile = path.trimmed(); }

// ---- tables ---------------------------------------------------------------

void VPDocument::setTableBorder(int code) { m_tableBorder = code & BorderAll; }

void VPDocument::setTablePen(double twips)
{
    if (twips >= 0)
        m_tablePen = twips;
}

void VPDocument::setTablePenLR(double twips)
{
    if (twips >= 0)
        m_tablePenLR = twips;
}

void VPDocument::setTablePenTB(double twips)
{
    if (twips >= 0)
        m_tablePenTB = twips;
}

void VPDocument::setTableAlign(int code)
{
    m_tableAlign = code >= TableAtLeft && code <= TableAtRight ? code : int(TableFollowsText);
}

void VPDocument::StartTable()
{
    ensureDoc();
    if (m_table)
        EndTable();
    if (!m_line.empty())
        flushLine();
    m_table = std::make_unique<OpenTable>();
}

void VPDocument::resizeTable(OpenTable& t, int rows, int cols)
{
    rows = std::clamp(rows, 0, kMaxRows);
    cols = std::clamp(cols, 0, kMaxCols);
    if (cols != t.cols) {
        std::vector<OpenTable::Cell> cells(size_t(rows) * size_t(cols));
        for (int r = 1; r <= std::min(rows, t.rows); ++r)
            for (int c = 1; c <= std::min(cols, t.cols); ++c)
                cells[size_t((r - 1) * cols + (c - 1))] = std::move(t.cell(r, c));
        t.cells = std::move(cells);
        t.colWidth.resize(size_t(cols), std::numeric_limits<double>::quiet_NaN());
        t.colProps.resize(size_t(cols));
    } else {
        t.cells.resize(size_t(rows) * size_t(cols));
    }
    t.rowHeight.resize(size_t(rows));
    t.header.resize(size_t(rows), 0);
    t.rowProps.resize(size_t(rows));
    t.rows = rows;
    t.cols = cols;
}

void VPDocument::setTableCell(int setting, const QVariant& value) { setTableCell(setting, 0, 0, 0, 0, value); }

void VPDocument::setTableCell(int setting, int row, int col, const QVariant& value)
{
    setTableCell(setting, row, col, row, col, value);
}

void VPDocument::setTableCell(int setting, int row1, int col1, int row2, int col2, const QVariant& value)
{
    if (!m_table)
        return;
    OpenTable& t = *m_table;
    const quint32 seq = ++t.seq;

    if (setting == TableRows) {
        resizeTable(t, value.toInt(), t.cols);
        return;
    }
    if (setting == TableCols) {
        resizeTable(t, t.rows, value.toInt());
        return;
    }

    row1 = std::max(0, row1);
    col1 = std::max(0, col1);
    if (row2 <= 0)
        row2 = row1;
    if (col2 <= 0)
        col2 = col1;
    if (row2 < row1)
        std::swap(row1, row2);
    if (col2 < col1)
        std::swap(col1, col2);
    // Addressing a row past the end grows the table.
    if (row1 > 0 && row2 > t.rows && row2 <= kMaxRows)
        resizeTable(t, row2, t.cols);
    const int rFrom = row1 == 0 ? 1 : row1;
    const int rTo = row1 == 0 ? t.rows : std::min(row2, t.rows);
    const int cFrom = col1 == 0 ? 1 : col1;
    const int cTo = col1 == 0 ? t.cols : std::min(col2, t.cols);

    switch (setting) {
    case RowHeight: {
        const double h = std::max(0.0, value.toDouble());
        if (row1 == 0)
            t.allRowsHeight.set(h, seq);
        else
            for (int r = rFrom; r <= rTo; ++r)
                t.rowHeight[size_t(r - 1)].set(h, seq);
        return;
    }
    case RowIsHeader:
        for (int r = rFrom; r <= rTo; ++r)
            t.header[size_t(r - 1)] = value.toBool() ? 1 : 0;
        return;
    case ColWidth: {
        const double w = value.toDouble();
        for (int c = cFrom; c <= cTo; ++c)
            t.colWidth[size_t(c - 1)] = std::isfinite(w) ? w : 0.0;
        return;
    }
    case ColAlign:
        if (col1 == 0)
            t.tableProps.align.set(normalAlign(value.toInt()), seq);
        else
            for (int c = cFrom; c <= cTo; ++c)
                t.colProps[size_t(c - 1)].align.set(normalAlign(value.toInt()), seq);
        return;
    case CellText: {
        const int font = currentFontId();
        const QString text = value.toString();
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c) {
                OpenTable::Cell& cell = t.cell(r, c);
                cell.text = text;
                cell.font = font;
                cell.color = m_textColor;
            }
        return;
    }
    case ColSpan:
    case RowSpan: {
        const int n = std::clamp(value.toInt(), 1, setting == ColSpan ? kMaxCols : kMaxRows);
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c)
                (setting == ColSpan ? t.cell(r, c).colSpan : t.cell(r, c).rowSpan) = n;
        return;
    }
    default:
        break;
    }

    // Settings that the whole table, rows, columns or cells can carry.
    auto apply = [&](Props& p) {
        switch (setting) {
        case CellAlign: p.align.set(normalAlign(value.toInt()), seq); break;
        case CellFontName:
            if (!value.toString().trimmed().isEmpty())
                p.fontName.set(value.toString(), seq);
            break;
        case CellFontSize:
            if (value.toDouble() > 0)
                p.fontSize.set(std::min(value.toDouble(), 1638.0), seq);
            break;
        case CellFontBold: p.bold.set(value.toBool(), seq); break;
        case CellFontItalic: p.italic.set(value.toBool(), seq); break;
        case CellFontUnderline: p.underline.set(value.toBool(), seq); break;
        case CellTextColor:
            if (const QRgb color = colorFromVariant(value); qAlpha(color))
                p.fore.set(color, seq);
            break;
        case CellBackColor: p.back.set(colorFromVariant(value), seq); break;
        case CellEdges: {
            const int e = value.toInt();
            p.edges.set(e < 0 ? int(EdgesFromTable) : (e & EdgeAll), seq);
            break;
        }
        default: break;
        }
    };
    if (row1 == 0 && col1 == 0) {
        apply(t.tableProps);
    } else if (row1 == 0) {
        for (int c = cFrom; c <= cTo; ++c)
            apply(t.colProps[size_t(c - 1)]);
    } else if (col1 == 0) {
        for (int r = rFrom; r <= rTo; ++r)
            apply(t.rowProps[size_t(r - 1)]);
    } else {
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c) {
                OpenTable::Cell& cell = t.cell(r, c);
                if (!cell.props)
                    cell.props = std::make_unique<Props>();
                apply(*cell.props);
            }
    }
}

VPDocument::ResolvedCell VPDocument::resolveCell(const OpenTable& t, int r, int c) const
{
    const OpenTable::Cell& cell = t.cell(r, c);
    const Props& tp = t.tableProps;
    const Props& rp = t.rowProps[size_t(r - 1)];
    const Props& cp = t.colProps[size_t(c - 1)];
    const Props* xp = cell.props.get();

    ResolvedCell out;
    const int baseFont = cell.font >= 0 ? cell.font : currentFontId();
    out.color = cell.font >= 0 ? cell.color : m_textColor;
    FontSpec spec = m_fonts->spec(baseFont);
    bool changed = false;
    if (auto s = latest({&tp.fontName, &rp.fontName, &cp.fontName, xp ? &xp->fontName : nullptr})) {
        spec.name = s->value;
        changed = true;
    }
    if (auto s = latest({&tp.fontSize, &rp.fontSize, &cp.fontSize, xp ? &xp->fontSize : nullptr})) {
        spec.size = s->value;
        changed = true;
    }
    if (auto s = latest({&tp.bold, &rp.bold, &cp.bold, xp ? &xp->bold : nullptr})) {
        spec.bold = s->value;
        changed = true;
    }
    if (auto s = latest({&tp.italic, &rp.italic, &cp.italic, xp ? &xp->italic : nullptr})) {
        spec.italic = s->value;
        changed = true;
    }
    if (auto s = latest({&tp.underline, &rp.underline, &cp.underline, xp ? &xp->underline : nullptr})) {
        spec.underline = s->value;
        changed = true;
    }
    out.font = changed ? m_fonts->intern(spec) : baseFont;
    out.spec = spec;
    if (auto s = latest({&tp.fore, &rp.fore, &cp.fore, xp ? &xp->fore : nullptr}))
        out.color = s->value;
    if (auto s = latest({&tp.back, &rp.back, &cp.back, xp ? &xp->back : nullptr}))
        out.back = s->value;
    if (auto s = latest({&tp.align, &rp.align, &cp.align, xp ? &xp->align : nullptr}))
        out.align = s->value;
    if (auto s = latest({&tp.edges, &rp.edges, &cp.edges, xp ? &xp->edges : nullptr}))
        out.edges = s->value;
    out.text = m_fonts->capitals(out.font) ? cell.text.toUpper() : cell.text;
    return out;
}

double VPDocument::resolvedColWidth(const OpenTable& t, int col) const
{
    const double w = t.colWidth[size_t(col - 1)];
    if (!std::isnan(w))
        return std::max(0.0, w);
    // Columns without a width share what the others leave of the printable width.
    double used = 0;
    int unset = 0;
    for (double cw : t.colWidth) {
        if (std::isnan(cw))
            ++unset;
        else
            used += std::max(0.0, cw);
    }
    const double W = printableWidth();
    const double share = (W - used) / std::max(1, unset);
    return share > 0 ? share : W / std::max(1, t.cols);
}

double VPDocument::cellTextHeight(int font, const QString& text, double width) const
{
    static thread_local std::vector<QString> lines;
    wrapText(*m_fonts, font, text, width - 2 * CellPadX, lines);
    return double(std::max<size_t>(1, lines.size())) * m_fonts->lineHeight(font) + 2 * CellPadY;
}

double VPDocument::naturalRowHeight(const OpenTable& t, int r) const
{
    double h = 0;
    for (int c = 1; c <= t.cols;) {
        const OpenTable::Cell& cell = t.cell(r, c);
        const int span = std::clamp(cell.colSpan, 1, t.cols - c + 1);
        if (cell.rowSpan <= 1) {
            double w = 0;
            for (int k = c; k < c + span; ++k)
                w += resolvedColWidth(t, k);
            const ResolvedCell rc = resolveCell(t, r, c);
            h = std::max(h, cellTextHeight(rc.font, rc.text, w));
        }
        c += span;
    }
    return h;
}

QVariant VPDocument::TableCell(int setting, int row1, int col1, int row2, int col2) const
{
    Q_UNUSED(row2);
    Q_UNUSED(col2);
    if (m_table) {
        const OpenTable& t = *m_table;
        if (setting == TableRows)
            return t.rows;
        if (setting == TableCols)
            return t.cols;
        if (setting == ColWidth) {
            if (col1 < 1 || col1 > t.cols)
                return QVariant();
            return resolvedColWidth(t, col1);
        }
        if (setting == ColAlign) {
            const Slot<int>* s = col1 >= 1 && col1 <= t.cols
                                     ? latest({&t.tableProps.align, &t.colProps[size_t(col1 - 1)].align})
                                     : latest({&t.tableProps.align});
            return s ? s->value : int(AlignLeftMiddle);
        }
        if (setting == RowHeight) {
            auto one = [&](int r) { return std::max(t.setHeight(r), naturalRowHeight(t, r)); };
            if (row1 == 0) {
                double sum = 0;
                for (int r = 1; r <= t.rows; ++r)
                    sum += one(r);
                return sum;
            }
            if (row1 > t.rows)
                return QVariant();
            return one(row1);
        }
        if (setting == RowIsHeader)
            return row1 >= 1 && row1 <= t.rows ? QVariant(t.header[size_t(row1 - 1)] != 0) : QVariant();
        const int r = std::max(1, row1);
        const int c = std::max(1, col1);
        if (r > t.rows || c > t.cols)
            return QVariant();
        const OpenTable::Cell& cell = t.cell(r, c);
        switch (setting) {
        case CellText: return cell.text;
        case ColSpan: return cell.colSpan;
        case RowSpan: return cell.rowSpan;
        default: break;
        }
        const ResolvedCell rc = resolveCell(t, r, c);
        switch (setting) {
        case CellAlign: return rc.align;
        case CellFontName: return rc.spec.name;
        case CellFontSize: return rc.spec.size;
        case CellFontBold: return rc.spec.bold;
        case CellFontItalic: return rc.spec.italic;
        case CellFontUnderline: return rc.spec.underline;
        case CellTextColor: return colorToVariant(rc.color);
        case CellBackColor: return qAlpha(rc.back) ? colorToVariant(rc.back) : QVariant();
        case CellEdges: return rc.edges;
        default: return QVariant();
        }
    }

    if (m_tables.empty())
        return QVariant();
    const TableOut& t = m_tables.back();
    switch (setting) {
    case TableRows: return t.rows;
    case TableCols: return t.cols;
    case ColWidth: return col1 >= 1 && col1 <= t.cols ? QVariant(t.colWidths[size_t(col1 - 1)]) : QVariant();
    case RowHeight:
        if (row1 == 0) {
            double sum = 0;
            for (double h : t.rowHeights)
                sum += h;
            return sum;
        }
        return row1 <= t.rows ? QVariant(t.rowHeights[size_t(row1 - 1)]) : QVariant();
    case RowIsHeader: return row1 >= 1 && row1 <= t.rows ? QVariant(bool(t.header[size_t(row1 - 1)])) : QVariant();
    default: break;
    }
    const int r = std::max(1, row1);
    const int c = std::max(1, col1);
    if (r > t.rows || c > t.cols)
        return QVariant();
    const TableCellOut& cell = t.cell(r, c);
    const FontSpec& spec = m_fonts->spec(cell.font);
    switch (setting) {
    case CellText: return cell.text;
    case ColSpan: return cell.colSpan;
    case RowSpan: return cell.rowSpan;
    case CellAlign:
    case ColAlign: return cell.align;
    case CellFontName: return spec.name;
    case CellFontSize: return spec.size;
    case CellFontBold: return spec.bold;
    case CellFontItalic: return spec.italic;
    case CellFontUnderline: return spec.underline;
    case CellTextColor: return colorToVariant(cell.color);
    case CellBackColor: return qAlpha(cell.back) ? colorToVariant(cell.back) : QVariant();
    case CellEdges: return cell.edges;
    default: return QVariant();
    }
}

void VPDocument::EndTable()
{
    if (!m_table)
        return;
    if (!m_line.empty())
        flushLine();
    std::unique_ptr<OpenTable> open = std::move(m_table);
    const OpenTable& t = *open;

    TableOut out;
    out.rows = t.rows;
    out.cols = t.cols;
    out.border = m_tableBorder;
    out.pen = m_tablePen;
    out.penLR = m_tablePenLR;
    out.penTB = m_tablePenTB;
    out.colWidths.resize(size_t(t.cols));
    for (int c = 1; c <= t.cols; ++c)
        out.colWidths[size_t(c - 1)] = resolvedColWidth(t, c);
    out.setHeights.resize(size_t(t.rows));
    out.header.resize(size_t(t.rows));
    for (int r = 1; r <= t.rows; ++r) {
        out.setHeights[size_t(r - 1)] = t.setHeight(r);
        out.header[size_t(r - 1)] = t.header[size_t(r - 1)] != 0;
    }
    out.cells.resize(t.cells.size());
    for (int r = 1; r <= t.rows; ++r)
        for (int c = 1; c <= t.cols; ++c) {
            const ResolvedCell rc = resolveCell(t, r, c);
            TableCellOut& oc = out.cells[size_t((r - 1) * t.cols + (c - 1))];
            oc.text = rc.text;
            oc.font = rc.font;
            oc.color = rc.color;
            oc.back = rc.back;
            oc.align = rc.align;
            oc.edges = rc.edges;
            oc.colSpan = t.cell(r, c).colSpan;
            oc.rowSpan = t.cell(r, c).rowSpan;
        }
    open.reset();

    // Spans: clip them to the table and mark the cells they cover.
    for (int r = 1; r <= out.rows; ++r)
        for (int c = 1; c <= out.cols; ++c) {
            TableCellOut& cell = out.cells[size_t((r - 1) * out.cols + (c - 1))];
            if (cell.covered) {
                cell.colSpan = cell.rowSpan = 1;
                continue;
            }
            cell.colSpan = std::min(cell.colSpan, out.cols - c + 1);
            cell.rowSpan = std::min(cell.rowSpan, out.rows - r + 1);
            for (int rr = r; rr < r + cell.rowSpan; ++rr)
                for (int cc = c; cc < c + cell.colSpan; ++cc)
                    if (rr != r || cc != c)
                        out.cells[size_t((rr - 1) * out.cols + (cc - 1))].covered = true;
        }

    // Row heights: the tallest cell of the row, at least the height set; a
    // cell spanning rows gives any height it still needs to its last row.
    out.rowHeights.assign(size_t(out.rows), 0.0);
    auto spanWidth = [&](int c, int span) {
        double w = 0;
        for (int k = c; k < c + span; ++k)
            w += out.colWidths[size_t(k - 1)];
        return w;
    };
    for (int r = 1; r <= out.rows; ++r)
        for (int c = 1; c <= out.cols; ++c) {
            const TableCellOut& cell = out.cell(r, c);
            if (cell.covered || cell.rowSpan > 1)
                continue;
            double& h = out.rowHeights[size_t(r - 1)];
            h = std::max(h, cellTextHeight(cell.font, cell.text, spanWidth(c, cell.colSpan)));
        }
    for (int r = 1; r <= out.rows; ++r)
        out.rowHeights[size_t(r - 1)] = std::max(out.rowHeights[size_t(r - 1)], out.setHeights[size_t(r - 1)]);
    for (int r = 1; r <= out.rows; ++r)
        for (int c = 1; c <= out.cols; ++c) {
            const TableCellOut& cell = out.cell(r, c);
            if (cell.covered || cell.rowSpan <= 1)
                continue;
            const double need = cellTextHeight(cell.font, cell.text, spanWidth(c, cell.colSpan));
            double have = 0;
            for (int k = r; k < r + cell.rowSpan; ++k)
                have += out.rowHeights[size_t(k - 1)];
            if (need > have)
                out.rowHeights[size_t(r + cell.rowSpan - 2)] += need - have;
        }

    const int align = m_tableAlign == TableFollowsText ? horizontalOf(m_textAlign) : m_tableAlign;
    const double slack = printableWidth() - out.width();
    out.left = m_marginLeft + (align == 0 ? 0.0 : align == 1 ? slack / 2.0 : slack);

    m_tables.push_back(std::move(out));
    placeTable(m_tables.back());
    Block b;
    b.kind = Block::Table;
    b.table = int(m_tables.size()) - 1;
    m_flow.push_back(std::move(b));
    documentChanged();
}

void VPDocument::placeTable(TableOut& t)
{
    const int tableIndex = int(m_tables.size()) - 1;
    t.firstPage = PageCount();
    t.lastPage = PageCount();
    if (t.rows == 0 || t.cols == 0)
        return;

    struct Placement
    {
        int row;
        int page;     // index into m_pages
        double y;
        bool repeated;
    };
    std::vector<Placement> placed;
    placed.reserve(size_t(t.rows) + 8);

    const double top = bodyTop();
    const double bottom = bodyBottom();
    int page = PageCount() - 1;
    double y = m_y;
    double pageStart = top;   // below the repeated header rows
    auto height = [&](int r) { return t.rowHeights[size_t(r - 1)]; };

    auto breakPage = [&](int beforeRow) {
        addPage();
        page = PageCount() - 1;
        y = top;
        for (int r = 1; r < beforeRow; ++r)
            if (t.header[size_t(r - 1)]) {
                placed.push_back(Placement{r, page, y, true});
                y += height(r);
            }
        pageStart = y;
    };

    int r = 1;
    while (r <= t.rows) {
        // Rows joined by a row span go together.
        int end = r;
        for (int k = r; k <= end; ++k)
            for (int c = 1; c <= t.cols; ++c) {
                const TableCellOut& cell = t.cell(k, c);
                if (!cell.covered && cell.rowSpan > 1)
                    end = std::max(end, k + cell.rowSpan - 1);
            }
        double H = 0;
        bool allHeader = true;
        for (int k = r; k <= end; ++k) {
            H += height(k);
            allHeader = allHeader && t.header[size_t(k - 1)];
        }
        // A header row does not stay alone at the foot of a page.
        const double need = H + (allHeader && end < t.rows ? height(end + 1) : 0.0);
        if (y + need > bottom + kEps && y > pageStart + kEps)
            breakPage(r);
        if (y + H > bottom + kEps && end > r) {
            for (int k = r; k <= end; ++k) {
                if (y + height(k) > bottom + kEps && y > pageStart + kEps)
                    breakPage(k);
                placed.push_back(Placement{k, page, y, false});
                y += height(k);
            }
        } else {
            for (int k = r; k <= end; ++k) {
                placed.push_back(Placement{k, page, y, false});
                y += height(k);
            }
        }
        r = end + 1;
    }
    m_y = y;
    t.firstPage = placed.empty() ? PageCount() : placed.front().page + 1;
    t.lastPage = PageCount();

    // Top and bottom of the table on each of its pages.
    std::vector<double> segTop(m_pages.size(), -1), segBottom(m_pages.size(), -1);
    for (const Placement& p : placed) {
        if (segTop[size_t(p.page)] < 0)
            segTop[size_t(p.page)] = p.y;
        segBottom[size_t(p.page)] = p.y + height(p.row);
    }
    std::vector<double> colX(size_t(t.cols) + 1);
    colX[0] = t.left;
    for (int c = 1; c <= t.cols; ++c)
        colX[size_t(c)] = colX[size_t(c - 1)] + t.colWidths[size_t(c - 1)];

    FontTable& fonts = *m_fonts;
    std::vector<QString> lines;

    auto emitCell = [&](Page& pg, int pageIndex, int row, int col, const TableCellOut& cell, const QRectF& rect,
                        bool withText, bool repeated) {
        if (rect.width() <= 0)
            return;
        pg.cells.push_back(CellBox{tableIndex, row, col, rect, repeated});
        if (qAlpha(cell.back))
            pg.fills.push_back(FillItem{rect, cell.back});

        const bool topOuter = std::abs(rect.top() - segTop[size_t(pageIndex)]) < kEps;
        const bool bottomOuter = std::abs(rect.bottom() - segBottom[size_t(pageIndex)]) < kEps;
        const bool leftOuter = col == 1;
        const bool rightOuter = col + cell.colSpan - 1 == t.cols;
        auto line = [&](const QLineF& l, double pen) {
            if (pen > 0)
                pg.lines.push_back(LineItem{l, pen, kBlack});
        };
        const QLineF topL(rect.topLeft(), rect.topRight());
        const QLineF bottomL(rect.bottomLeft(), rect.bottomRight());
        const QLineF leftL(rect.topLeft(), rect.bottomLeft());
        const QLineF rightL(rect.topRight(), rect.bottomRight());
        if (cell.edges == EdgesFromTable) {
            const int B = t.border;
            if (topOuter ? (B & BorderBox) : (B & BorderRows))
                line(topL, topOuter ? t.penTB : t.pen);
            if (leftOuter ? (B & BorderBox) : (B & BorderColumns))
                line(leftL, leftOuter ? t.penLR : t.pen);
            if (rightOuter && (B & BorderBox))
                line(rightL, t.penLR);
            if (bottomOuter && (B & BorderBox))
                line(bottomL, t.penTB);
        } else {
            if (cell.edges & EdgeTop)
                line(topL, topOuter ? t.penTB : t.pen);
            if (cell.edges & EdgeLeft)
                line(leftL, leftOuter ? t.penLR : t.pen);
            if (cell.edges & EdgeRight)
                line(rightL, rightOuter ? t.penLR : t.pen);
            if (cell.edges & EdgeBottom)
                line(bottomL, bottomOuter ? t.penTB : t.pen);
        }

        if (!withText || cell.text.isEmpty())
            return;
        const QRectF inner = rect.adjusted(CellPadX, CellPadY, -CellPadX, -CellPadY);
        wrapText(fonts, cell.font, cell.text, inner.width(), lines);
        const double lh = fonts.lineHeight(cell.font);
        const double asc = fonts.ascent(cell.font);
        const double total = double(lines.size()) * lh;
        const int v = verticalOf(cell.align);
        const double y0 = v == 0 ? inner.top() : v == 1 ? inner.bottom() - total : rect.center().y() - total / 2.0;
        const int h = horizontalOf(cell.align);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            const double w = fonts.width(cell.font, lines[i]);
            const double x = h == 0 ? inner.left() : h == 1 ? inner.center().x() - w / 2.0 : inner.right() - w;
            pg.texts.push_back(TextItem{QPointF(x, y0 + asc + double(i) * lh), w, lines[i], cell.font, cell.color,
                                        tableIndex, row, col});
        }
    };

    int lastPage = -1;
    bool firstBody = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placement& p = placed[i];
        if (p.page != lastPage) {
            lastPage = p.page;
            firstBody = true;
        }
        const bool continuation = firstBody && !p.repeated && p.row > 1;
        if (!p.repeated)
            firstBody = false;
        Page& pg = m_pages[size_t(p.page)];
        // Height of rows r..r+span-1 as far as they follow on this page.
        auto spannedHeight = [&](int fromRow, int span) {
            double hsum = 0;
            for (int j = 0; j < span; ++j) {
                const size_t k = i + size_t(j);
                if (k >= placed.size() || placed[k].page != p.page || placed[k].row != fromRow + j
                    || placed[k].repeated != p.repeated)
                    break;
                hsum += height(fromRow + j);
            }
            return hsum;
        };
        for (int c = 1; c <= t.cols; ++c) {
            const TableCellOut& cell = t.cell(p.row, c);
            if (!cell.covered) {
                const double w = colX[size_t(c - 1 + cell.colSpan)] - colX[size_t(c - 1)];
                const QRectF rect(colX[size_t(c - 1)], p.y, w, spannedHeight(p.row, cell.rowSpan));
                emitCell(pg, p.page, p.row, c, cell, rect, true, p.repeated);
                continue;
            }
            if (!continuation)
                continue;
            // A cell spanning rows that a page break cut: its rest here, boxed, without text.
            int ar = p.row, ac = c;
            bool found = false;
            for (int rr = p.row - 1; rr >= 1 && !found; --rr)
                for (int cc = c; cc >= 1; --cc) {
                    const TableCellOut& a = t.cell(rr, cc);
                    if (!a.covered && rr + a.rowSpan - 1 >= p.row && cc + a.colSpan - 1 >= c) {
                        ar = rr;
                        ac = cc;
                        found = true;
                        break;
                    }
                }
            if (!found || ac != c)
                continue;
            const TableCellOut& anchor = t.cell(ar, ac);
            const double w = colX[size_t(ac - 1 + anchor.colSpan)] - colX[size_t(ac - 1)];
            const QRectF rect(colX[size_t(ac - 1)], p.y, w, spannedHeight(p.row, ar + anchor.rowSpan - p.row));
            emitCell(pg, p.page, ar, ac, anchor, rect, false, false);
        }
    }
}
