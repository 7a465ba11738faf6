#pragma once
// The state of a table between StartTable and EndTable. Internal to the
// print control: VPDocument's table commands fill it, EndTable lays it out.
#include "platform/print/VPDocument.h"
#include "platform/print/VPTextLayout.h"

#include <QColor>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <vector>

namespace vp {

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
inline QRgb colorFromVariant(const QVariant& v)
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

inline QVariant colorToVariant(QRgb c) { return QVariant::fromValue(QColor::fromRgba(c)); }

} // namespace vp

struct VPDocument::OpenTable
{
    // A cell as set: its text (in `texts`), the document font and colour
    // when the text was set (font -1 until then) and, once some cell has
    // one, its spans. EndTable resolves the cells' settings and lays them
    // out into the table's formats, taking the texts over. What most cells
    // share is kept once: per-cell lists start when a cell first differs.
    struct Font
    {
        int font = -1;
        QRgb color = 0xff000000;
    };
    struct Spans
    {
        int cols = 1;
        int rows = 1;
    };
    using RowCellProps = std::vector<std::unique_ptr<vp::Props>>; // one per column

    int rows = 0;
    int cols = 0;
    std::vector<double> colWidth;   // NaN: not set
    std::vector<vp::Slot<double>> rowHeight;
    vp::Slot<double> allRowsHeight;
    std::vector<char> header;
    vp::Props tableProps;
    // The settings of single rows, beside the rows once a row has one.
    std::vector<std::unique_ptr<vp::Props>> rowProps;
    std::vector<vp::Props> colProps;
    std::vector<QString> texts; // row-major once a text was set; empty before
    // The fonts of the texts set: while they share one, `textFont` and
    // which cells have a text (`textSet`); row-major `fontOf` once they do not.
    int textFont = -1;
    std::vector<bool> textSet;
    std::vector<qint32> fontOf;
    std::vector<QRgb> colorOf;  // row-major once a text was set in another colour than black; empty before
    std::vector<Spans> spanOf;  // row-major once a cell was given a span; empty before
    // The settings of single cells: per row, once a cell of the row has one.
    std::vector<std::unique_ptr<RowCellProps>> cellProps;
    quint32 seq = 0;
    bool spans = false;             // some cell was given a span

    size_t cells() const { return size_t(rows) * size_t(cols); }
    size_t index(int r, int c) const { return size_t(r - 1) * size_t(cols) + size_t(c - 1); }
    const QString& text(size_t i) const
    {
        static const QString none;
        return texts.empty() ? none : texts[i];
    }
    const QString& text(int r, int c) const { return text(index(r, c)); }
    Font font(size_t i) const
    {
        const int f = !fontOf.empty() ? fontOf[i] : !textSet.empty() && textSet[i] ? textFont : -1;
        return {f, colorOf.empty() ? vp::Black : colorOf[i]};
    }
    Font font(int r, int c) const { return font(index(r, c)); }
    void setFont(size_t i, int font, QRgb color)
    {
        if (fontOf.empty() && (textFont < 0 || textFont == font)) {
            if (textSet.empty())
                textSet.assign(cells(), false);
            textFont = font;
            textSet[i] = true;
        } else {
            if (fontOf.empty()) {
                fontOf.assign(cells(), -1);
                for (size_t k = 0; k < textSet.size(); ++k)
                    if (textSet[k])
                        fontOf[k] = textFont;
                textSet.clear();
            }
            fontOf[i] = font;
        }
        if (colorOf.empty() && color != vp::Black)
            colorOf.assign(cells(), vp::Black);
        if (!colorOf.empty())
            colorOf[i] = color;
    }
    int colSpan(int r, int c) const { return spanOf.empty() ? 1 : spanOf[index(r, c)].cols; }
    int rowSpan(int r, int c) const { return spanOf.empty() ? 1 : spanOf[index(r, c)].rows; }
    Spans& ownSpans(int r, int c)
    {
        if (spanOf.empty())
            spanOf.resize(cells());
        return spanOf[index(r, c)];
    }
    const vp::Props* props(int r, int c) const
    {
        if (cellProps.empty())
            return nullptr;
        const RowCellProps* row = cellProps[size_t(r - 1)].get();
        return row ? (*row)[size_t(c - 1)].get() : nullptr;
    }
    vp::Props& ownProps(int r, int c)
    {
        if (cellProps.empty())
            cellProps.resize(size_t(rows));
        std::unique_ptr<RowCellProps>& row = cellProps[size_t(r - 1)];
        if (!row)
            row = std::make_unique<RowCellProps>(size_t(cols));
        std::unique_ptr<vp::Props>& p = (*row)[size_t(c - 1)];
        if (!p)
            p = std::make_unique<vp::Props>();
        return *p;
    }
    const vp::Props& rowSettings(int r) const
    {
        static const vp::Props none;
        const std::unique_ptr<vp::Props>& p = rowProps[size_t(r - 1)];
        return p ? *p : none;
    }
    vp::Props& ownRowProps(int r)
    {
        std::unique_ptr<vp::Props>& p = rowProps[size_t(r - 1)];
        if (!p)
            p = std::make_unique<vp::Props>();
        return *p;
    }
    double setHeight(int r) const
    {
        const vp::Slot<double>* s = vp::latest({&allRowsHeight, &rowHeight[size_t(r - 1)]});
        return s ? s->value : 0.0;
    }
};

struct VPDocument::ResolvedCell
{
    QString text;
    int font = 0;
    QRgb color = vp::Black;
    QRgb back = 0;
    int align = vp::AlignLeftMiddle;
    int edges = vp::EdgesFromTable;
    vp::FontSpec spec;
};
