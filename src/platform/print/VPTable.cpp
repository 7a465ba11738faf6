// The table commands of VPDocument and the layout of a table into pages.
#include "platform/print/VPDocument.h"

#include "platform/print/VPTableModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {
// Upper bounds that every row and column count is clamped to.
constexpr int kMaxRows = 1000000;
constexpr int kMaxCols = 1000;
} // namespace

// The table's total width in twips, the sum of its resolved column widths.
double TableOut::width() const
{
    double w = 0;
    for (double c : colWidths)
        w += c;
    return w;
}

// ---- tables ---------------------------------------------------------------

void VPDocument::setTableBorder(int code) { m_tableBorder = code & BorderAll; }

// Negative pen widths are ignored and keep the previous width; 0 is accepted and means no line,
// since a zero pen is never drawn.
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
    // Any code outside TableAtLeft..TableAtRight means the table follows the text alignment.
    m_tableAlign = code >= TableAtLeft && code <= TableAtRight ? code : int(TableFollowsText);
}

// Only one table can be open at a time: a table already open is finished first. A pending line of
// text is flushed so that it lands in the flow before the table.
void VPDocument::StartTable()
{
    ensureDoc();
    if (m_table)
        EndTable();
    if (!m_line.empty())
        flushLine();
    m_table = std::make_unique<OpenTable>();
}

namespace {

// A row-major list of rows x cols cells laid out again for `cols` columns:
// what stays inside the table keeps its cell. An empty list stays empty.
template<class T>
void relayOut(std::vector<T>& cells, int rows, int cols, int oldRows, int oldCols, const T& fill)
{
    // Lists are allocated only when first used, so an empty list means nothing was ever set, and
    // it is left empty.
    if (cells.empty())
        return;
    const size_t n = size_t(rows) * size_t(cols);
    // With an unchanged column count, row-major order keeps every cell in place, so appending or
    // cutting at the end is enough.
    if (cols == oldCols) {
        cells.resize(n, fill);
        return;
    }
    // Otherwise the overlapping cells are copied into a fresh list. Going from 2×3 to 2×2 drops
    // cell (1,3) and moves (2,1) from index 3 to index 2.
    std::vector<T> moved(n, fill);
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < std::min(cols, oldCols); ++c)
            moved[size_t(r) * size_t(cols) + size_t(c)] = std::move(cells[size_t(r) * size_t(oldCols) + size_t(c)]);
    cells = std::move(moved);
}

} // namespace

void VPDocument::resizeTable(OpenTable& t, int rows, int cols)
{
    // Negative sizes become 0 and sizes above the limits are cut to kMaxRows or kMaxCols.
    rows = std::clamp(rows, 0, kMaxRows);
    cols = std::clamp(cols, 0, kMaxCols);
    relayOut(t.texts, rows, cols, t.rows, t.cols, QString());
    relayOut(t.fontOf, rows, cols, t.rows, t.cols, -1);
    if (!t.textSet.empty()) {
        // std::vector<bool> has no moving assignment of single bits.
        std::vector<bool> set(size_t(rows) * size_t(cols), false);
        for (int r = 0; r < std::min(rows, t.rows); ++r)
            for (int c = 0; c < std::min(cols, t.cols); ++c)
                set[size_t(r) * size_t(cols) + size_t(c)] = t.textSet[size_t(r) * size_t(t.cols) + size_t(c)];
        t.textSet = std::move(set);
    }
    relayOut(t.colorOf, rows, cols, t.rows, t.cols, Black);
    relayOut(t.spanOf, rows, cols, t.rows, t.cols, OpenTable::Spans{});
    // Per-cell property rows are kept per row and may be null. Only rows that exist are resized to
    // the new column count; rows are added or cut at the end.
    if (!t.cellProps.empty()) {
        t.cellProps.resize(size_t(rows));
        if (cols != t.cols)
            for (std::unique_ptr<OpenTable::RowCellProps>& row : t.cellProps)
                if (row)
                    row->resize(size_t(cols));
    }
    if (cols != t.cols) {
        // New columns get NaN, which resolvedColWidth reads as "no width set".
        t.colWidth.resize(size_t(cols), std::numeric_limits<double>::quiet_NaN());
        t.colProps.resize(size_t(cols));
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
    // Every call, even one that ends up changing nothing, takes a new, higher number. Each setting
    // stores the number of the call that made it, so settings from different calls can be ordered.
    const quint32 seq = ++t.seq;

    // Rows and columns set the size of the table; the range arguments are not used for these.
    if (setting == TableRows) {
        resizeTable(t, value.toInt(), t.cols);
        return;
    }
    if (setting == TableCols) {
        resizeTable(t, t.rows, value.toInt());
        return;
    }

    // Row or column 0 means all of them. A zero or negative end means a single row or column, and
    // a reversed range is swapped. For example (0, 2) covers column 2 of every row, and (3, 0, 1,
    // 0) covers rows 1 to 3.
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
    // The range is clipped to the table. A range that starts past the last column leaves cFrom
    // above cTo, so the loops below do nothing.
    const int rFrom = row1 == 0 ? 1 : row1;
    const int rTo = row1 == 0 ? t.rows : std::min(row2, t.rows);
    const int cFrom = col1 == 0 ? 1 : col1;
    const int cTo = col1 == 0 ? t.cols : std::min(col2, t.cols);

    switch (setting) {
    case RowHeight: {
        const double h = std::max(0.0, value.toDouble());
        // Height for all rows goes into a slot of its own rather than into every row, and it is
        // stamped with seq like the others.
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
        // A non-finite width is stored as 0, never as NaN, so setting a width can never turn a
        // column back to "unset".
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
        // Each cell keeps the font and text colour that were current when its text was set;
        // resolveCell starts from these.
        const int font = currentFontId();
        const QString text = value.toString();
        // Text storage is allocated on the first text set. The range check keeps an empty range
        // from allocating it.
        if (t.texts.empty() && rFrom <= rTo && cFrom <= cTo)
            t.texts.resize(t.cells());
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c) {
                const size_t i = t.index(r, c);
                t.texts[i] = text;
                t.setFont(i, font, m_textColor);
            }
        return;
    }
    case ColSpan:
    case RowSpan: {
        // Span lengths are clamped to at least 1 and at most the table limits; EndTable clips them
        // to the real table later.
        const int n = std::clamp(value.toInt(), 1, setting == ColSpan ? kMaxCols : kMaxRows);
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c)
                (setting == ColSpan ? t.ownSpans(r, c).cols : t.ownSpans(r, c).rows) = n;
        // Once a span longer than 1 is set, the flag stays set; setting spans back to 1 does not
        // clear it.
        t.spans = t.spans || n > 1;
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
            // A negative value means edges from the table's border; other values are masked to the
            // four edge bits.
            p.edges.set(e < 0 ? int(EdgesFromTable) : (e & EdgeAll), seq);
            break;
        }
        default: break;
        }
    };
    // Which level gets the setting: (0,0) is the table, row 0 is the columns, column 0 is the
    // rows, and anything else is the cells of the range.
    if (row1 == 0 && col1 == 0) {
        apply(t.tableProps);
    } else if (row1 == 0) {
        for (int c = cFrom; c <= cTo; ++c)
            apply(t.colProps[size_t(c - 1)]);
    } else if (col1 == 0) {
        for (int r = rFrom; r <= rTo; ++r)
            apply(t.ownRowProps(r));
    } else {
        for (int r = rFrom; r <= rTo; ++r)
            for (int c = cFrom; c <= cTo; ++c) {
                apply(t.ownProps(r, c));
            }
    }
}

// Fills the cells in row-major order from the first cell.
void VPDocument::setTableTexts(std::vector<QString> texts)
{
    if (!m_table)
        return;
    OpenTable& t = *m_table;
    ++t.seq;
    // The call still takes a sequence number when it sets nothing, for example when the table has
    // no columns.
    if (t.cols == 0 || texts.empty())
        return;
    const size_t cols = size_t(t.cols);
    // Rows needed is the ceiling of count over columns: 7 texts in 3 columns need 3 rows. The
    // table grows to fit but never shrinks.
    const size_t rows = std::min((texts.size() + cols - 1) / cols, size_t(kMaxRows));
    if (rows > size_t(t.rows))
        resizeTable(t, int(rows), t.cols);
    // Texts past the last cell are dropped; this happens only when the row limit cuts the growth.
    const size_t count = std::min(texts.size(), t.cells());
    if (t.texts.empty()) {
        // With no text storage yet, the list itself is taken over, padded to the cell count.
        texts.resize(t.cells());
        t.texts = std::move(texts);
    } else {
        for (size_t i = 0; i < count; ++i)
            t.texts[i] = std::move(texts[i]);
    }
    const int font = currentFontId();
    // Only the cells that got a text record the current font and colour.
    for (size_t i = 0; i < count; ++i)
        t.setFont(i, font, m_textColor);
}

// Each attribute is taken from latest() over the table, row, column and cell levels; the cell
// level is left out when the cell has no properties of its own.
VPDocument::ResolvedCell VPDocument::resolveCell(const OpenTable& t, int r, int c, bool forLayout) const
{
    const OpenTable::Font cell = t.font(r, c);
    const Props& tp = t.tableProps;
    const Props& rp = t.rowSettings(r);
    const Props& cp = t.colProps[size_t(c - 1)];
    const Props* xp = t.props(r, c);

    ResolvedCell out;
    // A cell whose text never recorded a font uses the document's current font and text colour.
    const int baseFont = cell.font >= 0 ? cell.font : currentFontId();
    out.color = cell.font >= 0 ? cell.color : m_textColor;
    const auto* name = latest({&tp.fontName, &rp.fontName, &cp.fontName, xp ? &xp->fontName : nullptr});
    const auto* size = latest({&tp.fontSize, &rp.fontSize, &cp.fontSize, xp ? &xp->fontSize : nullptr});
    const auto* bold = latest({&tp.bold, &rp.bold, &cp.bold, xp ? &xp->bold : nullptr});
    const auto* italic = latest({&tp.italic, &rp.italic, &cp.italic, xp ? &xp->italic : nullptr});
    const auto* underline = latest({&tp.underline, &rp.underline, &cp.underline, xp ? &xp->underline : nullptr});
    // A new font is interned only when some font attribute is set at one of the levels. Otherwise
    // the cell keeps its base font id, and no font table entry is made.
    if (name || size || bold || italic || underline) {
        FontSpec spec = m_fonts->spec(baseFont);
        if (name)
            spec.name = name->value;
        if (size)
            spec.size = size->value;
        if (bold)
            spec.bold = bold->value;
        if (italic)
            spec.italic = italic->value;
        if (underline)
            spec.underline = underline->value;
        out.font = m_fonts->intern(spec);
    } else {
        out.font = baseFont;
    }
    if (auto s = latest({&tp.fore, &rp.fore, &cp.fore, xp ? &xp->fore : nullptr}))
        out.color = s->value;
    if (auto s = latest({&tp.back, &rp.back, &cp.back, xp ? &xp->back : nullptr}))
        out.back = s->value;
    if (auto s = latest({&tp.align, &rp.align, &cp.align, xp ? &xp->align : nullptr}))
        out.align = s->value;
    if (auto s = latest({&tp.edges, &rp.edges, &cp.edges, xp ? &xp->edges : nullptr}))
        out.edges = s->value;
    // Layout skips the spec and text lookup; EndTable applies capitals to the stored text itself.
    if (forLayout)
        return out;   // the text and the font's settings are taken by the caller
    out.spec = m_fonts->spec(out.font);
    // Fonts marked for capitals show their text upper-cased.
    out.text = m_fonts->capitals(out.font) ? t.text(r, c).toUpper() : t.text(r, c);
    return out;
}

namespace {

// A slot with a sequence number of 0 was never set.
bool hasSettings(const Props& p)
{
    return p.align.seq || p.fontName.seq || p.fontSize.seq || p.bold.seq || p.italic.seq || p.underline.seq
        || p.fore.seq || p.back.seq || p.edges.seq;
}

// The formats of a table's cells, each kept once: a cell alike to the one
// before it in its column (the usual case) is found without a search.
class CellFormats
{
public:
    explicit CellFormats(std::vector<TableCellOut>& formats)
        : m_formats(formats)
    {
    }

    // last is the format of the cell above in the same column. When it matches, no hash lookup is
    // needed. Otherwise the key is looked up, and a format not seen before is appended with the
    // next id.
    qint64 intern(const TableCellOut& f, qint64 last)
    {
        if (last >= 0 && same(m_formats[size_t(last)], f))
            return last;
        const Key key = keyOf(f);
        const auto it = m_index.find(key);
        if (it != m_index.end())
            return it->second;
        const qint64 id = qint64(m_formats.size());
        m_formats.push_back(f);
        m_index.emplace(key, id);
        return id;
    }

private:
    using Key = std::array<qint64, 6>;
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            size_t h = 0;
            for (const qint64 v : k)
                h = h * 1000003u ^ std::hash<qint64>()(v);
            return h;
        }
    };
    static Key keyOf(const TableCellOut& f)
    {
        // Pairs of 32-bit fields are packed into each 64-bit word. Text is not part of a format,
        // so cells with different texts can share one.
        return {qint64(f.font) << 32 | qint64(quint32(f.fitFont)),
                qint64(f.color) << 32 | qint64(f.back),
                qint64(f.align) << 32 | qint64(quint32(f.edges)),
                qint64(f.colSpan) << 32 | qint64(quint32(f.rowSpan)),
                qint64(f.lineCount),
                qint64(f.covered) << 1 | qint64(f.wholeText)};
    }
    static bool same(const TableCellOut& a, const TableCellOut& b) { return keyOf(a) == keyOf(b); }

    std::vector<TableCellOut>& m_formats;
    std::unordered_map<Key, qint64, KeyHash> m_index;
};

} // namespace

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
    // Columns without a width split what is left of the printable width: with 10000 printable,
    // widths [3000, unset, unset] give 3500 each. When nothing is left, each unset column gets the
    // printable width divided by the column count.
    const double share = (W - used) / std::max(1, unset);
    return share > 0 ? share : W / std::max(1, t.cols);
}

double VPDocument::cellTextHeight(int font, const QString& text, double width) const
{
    // The text is fitted inside the padding on both sides. The height is fitted lines times the
    // line height of the fitted font, plus top and bottom padding.
    const CellFit fit = fitCellText(*m_fonts, font, text, width - 2 * CellPadX);
    return double(fit.lines) * m_fonts->lineHeight(fit.font) + 2 * CellPadY;
}

// Fits the cell's text to its width once; gives the height it needs.
double VPDocument::fitCell(TableCellOut& cell, const QString& text, double width) const
{
    const CellFit fit = fitCellText(*m_fonts, cell.font, text, width - 2 * CellPadX);
    // The fitted font, line count and whole-text flag are kept on the format, so emitText can draw
    // from them without fitting again.
    cell.fitFont = fit.font;
    cell.lineCount = fit.lines;
    cell.wholeText = fit.wholeText;
    return double(fit.lines) * m_fonts->lineHeight(fit.font) + 2 * CellPadY;
}

double VPDocument::naturalRowHeight(const OpenTable& t, int r) const
{
    double h = 0;
    // Steps over each cell's column span, clipped to the table edge. Cells spanning rows are
    // skipped here, so the row height comes from single-row cells only.
    for (int c = 1; c <= t.cols;) {
        const int span = std::clamp(t.colSpan(r, c), 1, t.cols - c + 1);
        if (t.rowSpan(r, c) <= 1) {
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
    // While a table is open, settings are read live from it; otherwise they come from the last
    // finished table.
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
            // When no alignment was ever set, AlignLeftMiddle is returned.
            return s ? s->value : int(AlignLeftMiddle);
        }
        if (setting == RowHeight) {
            // A row is as high as the larger of its set height and its tallest cell; row 0 gives
            // the sum over all rows.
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
        // Other queries read the cell at row1, col1, with 0 or less read as 1; the end of the
        // range is not used.
        const int r = std::max(1, row1);
        const int c = std::max(1, col1);
        if (r > t.rows || c > t.cols)
            return QVariant();
        switch (setting) {
        case CellText: return t.text(r, c);
        case ColSpan: return t.colSpan(r, c);
        case RowSpan: return t.rowSpan(r, c);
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

    // With no open table and none finished, every query gives an empty QVariant.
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
    const TableCellOut& cell = t.cellFormat(r, c);
    const FontSpec& spec = m_fonts->spec(cell.font);
    switch (setting) {
    case CellText: return t.cellText(r, c);
    case ColSpan: return cell.colSpan;
    case RowSpan: return cell.rowSpan;
    case CellAlign:
    // A finished table keeps no alignment per column, so ColAlign reports the alignment of the
    // addressed cell.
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
    // A pending line is flushed first, so text set while the table was open comes before it in the
    // flow.
    if (!m_line.empty())
        flushLine();
    // m_table is emptied first, so nothing from here on sees the table as still open.
    std::unique_ptr<OpenTable> open = std::move(m_table);
    OpenTable& t = *open;

    TableOut out;
    out.rows = t.rows;
    out.cols = t.cols;
    // Border and pen settings are taken as they are when the table ends, not when it started.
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
    const bool spans = t.spans;
    const size_t n = t.cells();

    // Spans: clip them to the table and mark the cells they cover.
    std::vector<OpenTable::Spans> spanOf;
    std::vector<char> covered;
    // A cell already covered by an earlier span has its own span dropped. Spans are clipped to the
    // table: 5 columns starting at column 2 of a 3-column table become 2.
    if (spans && t.spanOf.size() == n) {
        spanOf = std::move(t.spanOf);
        covered.assign(n, 0);
        for (int r = 1; r <= out.rows; ++r)
            for (int c = 1; c <= out.cols; ++c) {
                const size_t i = t.index(r, c);
                OpenTable::Spans& span = spanOf[i];
                if (covered[i]) {
                    span = {};
                    continue;
                }
                span.cols = std::min(span.cols, out.cols - c + 1);
                span.rows = std::min(span.rows, out.rows - r + 1);
                // rowSpans is set only if a span still covers more than one row after clipping;
                // pagination and the rest of layout check it.
                out.rowSpans = out.rowSpans || span.rows > 1;
                for (int rr = r; rr < r + span.rows; ++rr)
                    for (int cc = c; cc < c + span.cols; ++cc)
                        if (rr != r || cc != c)
                            covered[t.index(rr, cc)] = 1;
            }
    }

    // Each cell's settings as they apply and how its text fits: a cell with
    // no settings of its own in a row without any takes what its column and
    // the table give, resolved once per column for each font and colour its
    // texts were set in. Row heights: the tallest cell of the row, at least
    // the height set; a cell spanning rows gives any height it still needs
    // to its last row.
    out.rowHeights.assign(size_t(out.rows), 0.0);
    auto spanWidth = [&](int c, int span) {
        double w = 0;
        for (int k = c; k < c + span; ++k)
            w += out.colWidths[size_t(k - 1)];
        return w;
    };
    struct ColumnCache
    {
        // Starts at -2 so the first cell never matches, since a cell without a recorded font has
        // -1.
        int baseFont = -2;
        QRgb baseColor = 0;
        ResolvedCell rc;
        qint64 format = -1; // the last cell's format
    };
    // One cache per column. Consecutive plain cells in a column with the same base font and colour
    // reuse one resolved result instead of resolving again.
    std::vector<ColumnCache> columns(size_t(t.cols));
    CellFormats formats(out.cells.formats);
    out.cells.texts = std::move(t.texts);
    // Makes the text list as long as the cell count even when no text was ever set.
    out.cells.texts.resize(n);
    out.cells.formatOf.resize(n);
    for (int r = 1; r <= out.rows; ++r) {
        const bool plainRow = !hasSettings(t.rowSettings(r));
        double& h = out.rowHeights[size_t(r - 1)];
        for (int c = 1; c <= out.cols; ++c) {
            const size_t i = t.index(r, c);
            const OpenTable::Font base = t.font(i);
            ColumnCache& cache = columns[size_t(c - 1)];
            const ResolvedCell* rc = nullptr;
            ResolvedCell own;
            // A cell can use the cache only when neither its row nor the cell itself has settings;
            // anything else is resolved on its own.
            if (plainRow && !t.props(r, c)) {
                if (cache.baseFont != base.font || cache.baseColor != base.color) {
                    cache.rc = resolveCell(t, r, c, true);
                    cache.baseFont = base.font;
                    cache.baseColor = base.color;
                }
                rc = &cache.rc;
            } else {
                own = resolveCell(t, r, c, true);
                rc = &own;
            }
            QString& text = out.cells.texts[i];
            // Capitals are applied to the stored text, so fitting and drawing both see the
            // upper-cased text.
            if (m_fonts->capitals(rc->font))
                text = text.toUpper();
            TableCellOut f;
            f.font = rc->font;
            f.color = rc->color;
            f.back = rc->back;
            f.align = rc->align;
            f.edges = rc->edges;
            // A covered cell keeps its resolved looks, but nothing is fitted for it and it adds no
            // height.
            if (!covered.empty() && covered[i]) {
                f.covered = true;
            } else {
                if (!spanOf.empty()) {
                    f.colSpan = spanOf[i].cols;
                    f.rowSpan = spanOf[i].rows;
                }
                const double need = fitCell(f, text, spanWidth(c, f.colSpan));
                // A cell spanning rows does not add to its first row's height; its need is spread
                // after the row floors are known.
                if (f.rowSpan <= 1)
                    h = std::max(h, need);
            }
            // The cache's format doubles as the hint for the next cell down the column.
            cache.format = formats.intern(f, cache.format);
            out.cells.formatOf[i] = quint32(cache.format);
        }
    }
    // The open table is released here; its texts were already moved out.
    open.reset();
    // Set heights act as a floor under the fitted heights.
    for (int r = 1; r <= out.rows; ++r)
        out.rowHeights[size_t(r - 1)] = std::max(out.rowHeights[size_t(r - 1)], out.setHeights[size_t(r - 1)]);
    // A span that is still too short gives the missing height to its last row: rows of 300 and 300
    // for a cell needing 800 make the second row 500.
    for (int r = 1; out.rowSpans && r <= out.rows; ++r)
        for (int c = 1; c <= out.cols; ++c) {
            const TableCellOut& cell = out.cellFormat(r, c);
            if (cell.covered || cell.rowSpan <= 1)
                continue;
            const double need = double(cell.lineCount) * m_fonts->lineHeight(cell.fitFont) + 2 * CellPadY;
            double have = 0;
            for (int k = r; k < r + cell.rowSpan; ++k)
                have += out.rowHeights[size_t(k - 1)];
            if (need > have)
                out.rowHeights[size_t(r + cell.rowSpan - 2)] += need - have;
        }

    // 0 is left, 1 is centred and 2 is right. A table wider than the printable width has negative
    // slack, so centring or right alignment moves it left of the margin.
    const int align = m_tableAlign == TableFollowsText ? horizontalOf(m_textAlign) : m_tableAlign;
    const double slack = printableWidth() - out.width();
    // For example, printable 9000 and a table 8000 wide centred place it 500 past the left margin.
    out.left = m_marginLeft + (align == 0 ? 0.0 : align == 1 ? slack / 2.0 : slack);

    // The table must be in m_tables before placeTable, which takes the last index as its own.
    m_tables.push_back(std::move(out));
    placeTable(m_tables.back());
    Block b;
    b.kind = Block::Table;
    b.table = int(m_tables.size()) - 1;
    m_flow.push_back(std::move(b));
    documentChanged();
}

// Where one placed row goes: row is the table row from 1, y is its top in twips, and repeated
// marks a header row copied onto a later page.
struct VPDocument::RowPlacement
{
    int row;
    int page; // index into m_pages
    double y;
    bool repeated;
};

namespace {

// The last row of the rows that row spans join to row `r`.
int lastJoinedRow(const TableOut& t, int r)
{
    // end grows while the scan runs, so chains are followed: if row 2 spans to row 4 and row 4
    // spans 2 rows, rows 2 to 5 are joined.
    int end = r;
    for (int k = r; k <= end; ++k)
        for (int c = 1; c <= t.cols; ++c) {
            const TableCellOut& cell = t.cellFormat(k, c);
            if (!cell.covered && cell.rowSpan > 1)
                end = std::max(end, k + cell.rowSpan - 1);
        }
    return end;
}

} // namespace

void VPDocument::placeTable(TableOut& t)
{
    // A table with no rows or columns takes no space, and its first and last pages are both the
    // current page.
    t.firstPage = PageCount();
    t.lastPage = PageCount();
    if (t.rows == 0 || t.cols == 0)
        return;
    const std::vector<RowPlacement> placed = paginateTable(t);
    // firstPage and lastPage count from 1, while placements hold indices into m_pages.
    t.firstPage = placed.empty() ? PageCount() : placed.front().page + 1;
    t.lastPage = PageCount();
    recordTableRuns(int(m_tables.size()) - 1, placed);
}

// Rows go on the page while they fit, rows joined by a row span together
// (split only when they are taller than a page); each new page starts with
// the header rows above the row that opens it.
std::vector<VPDocument::RowPlacement> VPDocument::paginateTable(const TableOut& t)
{
    std::vector<RowPlacement> placed;
    placed.reserve(size_t(t.rows) + 8);

    const double top = bodyTop();
    const double bottom = bodyBottom();
    // Placement goes on from the current page and the current y.
    int page = PageCount() - 1;
    double y = m_y;
    // A break is only taken when something besides repeated headers is already on the page. A
    // group taller than the page is then placed anyway instead of breaking again and again.
    double pageStart = top;   // below the repeated header rows
    auto height = [&](int r) { return t.rowHeights[size_t(r - 1)]; };
    std::vector<int> headerRows;
    for (int r = 1; r <= t.rows; ++r)
        if (t.header[size_t(r - 1)])
            headerRows.push_back(r);

    auto breakPage = [&](int beforeRow) {
        addPage();
        page = PageCount() - 1;
        y = top;
        // Only header rows above the row that opens the page are repeated, each at its own height,
        // in table order.
        for (size_t k = 0; k < headerRows.size() && headerRows[k] < beforeRow; ++k) {
            placed.push_back(RowPlacement{headerRows[k], page, y, true});
            y += height(headerRows[k]);
        }
        pageStart = y;
    };

    int r = 1;
    while (r <= t.rows) {
        // Without row spans each row is its own group.
        const int end = t.rowSpans ? lastJoinedRow(t, r) : r;
        double H = 0;
        bool allHeader = true;
        for (int k = r; k <= end; ++k) {
            H += height(k);
            allHeader = allHeader && t.header[size_t(k - 1)];
        }
        // A header row does not stay alone at the foot of a page.
        const double need = H + (allHeader && end < t.rows ? height(end + 1) : 0.0);
        if (y + need > bottom + LayoutEps && y > pageStart + LayoutEps)
            breakPage(r);
        // A group too tall for the space left is split row by row. A single row is never split and
        // overruns the page instead.
        const bool splits = y + H > bottom + LayoutEps && end > r;
        for (int k = r; k <= end; ++k) {
            if (splits && y + height(k) > bottom + LayoutEps && y > pageStart + LayoutEps)
                breakPage(k);
            placed.push_back(RowPlacement{k, page, y, false});
            y += height(k);
        }
        r = end + 1;
    }
    // The document's y moves to just below the last placed row.
    m_y = y;
    return placed;
}

// Each page's share of the placed rows becomes a run of that page, after
// the items the page already holds.
void VPDocument::recordTableRuns(int tableIndex, const std::vector<RowPlacement>& placed)
{
    // Placements come grouped by page in page order, so each stretch of one page becomes one run.
    for (size_t i = 0; i < placed.size();) {
        const int page = placed[i].page;
        PageStore& store = *m_pages[size_t(page)].store;
        // Drops whatever store.made holds, as the page gains a run.
        store.made.reset();
        TableRun run;
        run.table = tableIndex;
        // Records how many items the page already holds, so the run's items can be put after them
        // in drawing order.
        run.fillsBefore = quint32(store.own.fills.size());
        run.linesBefore = quint32(store.own.lines.size());
        run.textsBefore = quint32(store.own.texts.size());
        run.cellsBefore = quint32(store.own.cells.size());
        size_t n = 0;
        while (i + n < placed.size() && placed[i + n].page == page)
            ++n;
        run.rows.reserve(n);
        for (size_t k = i; k < i + n; ++k)
            run.rows.push_back(PlacedRow{placed[k].row, placed[k].repeated, placed[k].y});
        store.runs.push_back(std::move(run));
        i += n;
    }
}

namespace {

// Makes the items of one run of table rows: per cell its box, its fill, its
// edges and its text lines.
class RunEmitter
{
public:
    // rows must not be empty: emitTableRun checks this before building an emitter.
    RunEmitter(const TableOut& t, int tableIndex, const TableRun& run, FontTable& fonts, PageItemLists& out)
        : t(t),
          tableIndex(tableIndex),
          rows(run.rows),
          fonts(fonts),
          out(out)
    {
        // colX[c] is the right edge of column c, and colX[0] is the table's left edge.
        colX.resize(size_t(t.cols) + 1);
        colX[0] = t.left;
        for (int c = 1; c <= t.cols; ++c)
            colX[size_t(c)] = colX[size_t(c - 1)] + t.colWidths[size_t(c - 1)];
        // Top and bottom of the table on this page.
        segTop = rows.front().y;
        // segTop and segBottom are the table's extent on this page. An edge lying on them counts
        // as outer, so a table cut by a page break is boxed on each page.
        segBottom = rows.back().y + height(rows.back().row);
    }

    void emitRows()
    {
        bool firstBody = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            const PlacedRow& p = rows[i];
            // The first row of the body on a page that goes on from the one before.
            const bool continuation = firstBody && !p.repeated && p.row > 1;
            if (!p.repeated)
                firstBody = false;
            for (int c = 1; c <= t.cols; ++c) {
                const TableCellOut& cell = t.cell(p.row, c);
                if (!cell.covered) {
                    const QRectF rect(colX[size_t(c - 1)], p.y, spanWidth(c, cell.colSpan),
                                      spannedHeight(i, cell.rowSpan));
                    emitCell(p.row, c, cell, rect, true, p.repeated);
                } else if (continuation) {
                    emitCutSpan(i, c);
                }
            }
        }
    }

private:
    double height(int r) const { return t.rowHeights[size_t(r - 1)]; }
    double spanWidth(int c, int span) const { return colX[size_t(c - 1 + span)] - colX[size_t(c - 1)]; }

    // Height of rows row..row+span-1 of placement i as far as they follow on this page.
    double spannedHeight(size_t i, int span) const
    {
        const PlacedRow& p = rows[i];
        double h = 0;
        for (int j = 0; j < span; ++j) {
            const size_t k = i + size_t(j);
            // Stops when the next placement is not the next row or differs in being a repeated
            // header. A span of 3 from row 5 with only rows 5 and 6 on the page gets their two
            // heights.
            if (k >= rows.size() || rows[k].row != p.row + j || rows[k].repeated != p.repeated)
                break;
            h += height(p.row + j);
        }
        return h;
    }

    // A cell spanning rows that a page break cut: its rest on this page,
    // boxed, without text, drawn from the column where the cell starts.
    void emitCutSpan(size_t i, int c)
    {
        const int row = rows[i].row;
        // Searches upward and to the left for the span covering (row, c). If the span starts in an
        // earlier column, nothing is drawn here, so each cut span is drawn once, from its first
        // column.
        for (int rr = row - 1; rr >= 1; --rr)
            for (int cc = c; cc >= 1; --cc) {
                const TableCellOut& a = t.cellFormat(rr, cc);
                if (a.covered || rr + a.rowSpan - 1 < row || cc + a.colSpan - 1 < c)
                    continue;
                if (cc != c)
                    return;
                const QRectF rect(colX[size_t(cc - 1)], rows[i].y, spanWidth(cc, a.colSpan),
                                  spannedHeight(i, rr + a.rowSpan - row));
                emitCell(rr, cc, a, rect, false, false);
                return;
            }
    }

    void emitCell(int row, int col, const TableCellOut& cell, const QRectF& rect, bool withText, bool repeated)
    {
        // Cells of zero or negative width are skipped entirely, with no box, fill, edges or text.
        if (rect.width() <= 0)
            return;
        out.cells.push_back(CellBox{rect, tableIndex, row, col, repeated});
        // A background with alpha 0 adds no fill.
        if (qAlpha(cell.back))
            out.fills.push_back(FillItem{rect, cell.back});
        emitEdges(col, cell, rect);
        if (withText && !cell.text.isEmpty())
            emitText(row, col, cell, rect);
    }

    void emitEdges(int col, const TableCellOut& cell, const QRectF& rect)
    {
        const bool topOuter = std::abs(rect.top() - segTop) < LayoutEps;
        const bool bottomOuter = std::abs(rect.bottom() - segBottom) < LayoutEps;
        const bool leftOuter = col == 1;
        const bool rightOuter = col + cell.colSpan - 1 == t.cols;
        auto line = [&](QPointF a, QPointF b, double pen) {
            if (pen > 0)
                out.lines.push_back(LineItem{QLineF(a, b), pen, Black});
        };
        const QPointF tl = rect.topLeft(), tr = rect.topRight(), bl = rect.bottomLeft(), br = rect.bottomRight();
        // With edges from the table, each cell draws its top and left sides, inner or outer. Right
        // and bottom are drawn only on the outer boundary, because inside the table the
        // neighbouring cell's left or top side draws them.
        if (cell.edges == EdgesFromTable) {
            const int B = t.border;
            if (topOuter ? (B & BorderBox) : (B & BorderRows))
                line(tl, tr, topOuter ? t.penTB : t.pen);
            if (leftOuter ? (B & BorderBox) : (B & BorderColumns))
                line(tl, bl, leftOuter ? t.penLR : t.pen);
            if (rightOuter && (B & BorderBox))
                line(tr, br, t.penLR);
            if (bottomOuter && (B & BorderBox))
                line(bl, br, t.penTB);
        } else {
            // Explicit edges draw each side whose bit is set; the position only picks outer or
            // inner pen.
            if (cell.edges & EdgeTop)
                line(tl, tr, topOuter ? t.penTB : t.pen);
            if (cell.edges & EdgeLeft)
                line(tl, bl, leftOuter ? t.penLR : t.pen);
            if (cell.edges & EdgeRight)
                line(tr, br, rightOuter ? t.penLR : t.pen);
            if (cell.edges & EdgeBottom)
                line(bl, br, bottomOuter ? t.penTB : t.pen);
        }
    }

    void emitText(int row, int col, const TableCellOut& cell, const QRectF& rect)
    {
        const QRectF inner
            = rect.adjusted(VPDocument::CellPadX, VPDocument::CellPadY, -VPDocument::CellPadX, -VPDocument::CellPadY);
        const int font = cell.fitFont;
        const double lh = fonts.lineHeight(font);
        const double asc = fonts.ascent(font);
        const double total = double(cell.lineCount) * lh;
        const int v = verticalOf(cell.align);
        // 0 is top and 1 is bottom inside the padding; anything else centres the lines on the cell
        // box.
        const double y0 = v == 0 ? inner.top() : v == 1 ? inner.bottom() - total : rect.center().y() - total / 2.0;
        const int h = horizontalOf(cell.align);
        auto place = [&](const QString& text, double w, size_t i) {
            // Lines go left, centred or right inside the padding, by the column of the alignment
            // code.
            const double x = h == 0 ? inner.left() : h == 1 ? inner.center().x() - w / 2.0 : inner.right() - w;
            out.texts.push_back(
                TextItem{QPointF(x, y0 + asc + double(i) * lh), w, text, font, cell.color, tableIndex, row, col});
        };
        // Text that fits on one line is placed as it is, without wrapping.
        if (cell.wholeText) {
            place(cell.text, fonts.width(font, cell.text), 0);
            return;
        }
        // Wrapping uses the padded width; the lines buffer is reused from cell to cell.
        wrapCellText(fonts, font, cell.text, inner.width(), lines);
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                place(lines[i], fonts.width(font, lines[i]), i);
    }

    const TableOut& t;
    const int tableIndex;
    const std::vector<PlacedRow>& rows;
    FontTable& fonts;
    PageItemLists& out;
    std::vector<double> colX;
    double segTop = 0, segBottom = 0;
    std::vector<QString> lines;
};

} // namespace

void VPDocument::emitTableRun(const TableRun& run, PageItemLists& out) const
{
    // An empty run emits nothing.
    if (run.rows.empty())
        return;
    RunEmitter(m_tables[size_t(run.table)], run.table, run, *m_fonts, out).emitRows();
}
