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
    // A cell as set: its text, the document font and colour when the text
    // was set (font -1 until then) and its spans. EndTable resolves its
    // settings in place, so the cells become the laid-out table's.
    using Cell = vp::TableCellOut;
    static Cell blankCell()
    {
        Cell cell;
        cell.font = -1;
        return cell;
    }

    int rows = 0;
    int cols = 0;
    std::vector<double> colWidth;   // NaN: not set
    std::vector<vp::Slot<double>> rowHeight;
    vp::Slot<double> allRowsHeight;
    std::vector<char> header;
    vp::Props tableProps;
    std::vector<vp::Props> rowProps;
    std::vector<vp::Props> colProps;
    std::vector<Cell> cells;        // row-major
    // The settings of single cells, beside `cells` once a cell has one.
    std::vector<std::unique_ptr<vp::Props>> cellProps;
    quint32 seq = 0;
    bool spans = false;             // some cell was given a span

    size_t index(int r, int c) const { return size_t((r - 1) * cols + (c - 1)); }
    Cell& cell(int r, int c) { return cells[index(r, c)]; }
    const Cell& cell(int r, int c) const { return cells[index(r, c)]; }
    const vp::Props* props(int r, int c) const { return cellProps.empty() ? nullptr : cellProps[index(r, c)].get(); }
    vp::Props& ownProps(int r, int c)
    {
        if (cellProps.empty())
            cellProps.resize(cells.size());
        std::unique_ptr<vp::Props>& p = cellProps[index(r, c)];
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
