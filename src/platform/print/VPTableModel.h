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
    struct Cell
    {
        QString text;
        int font = -1;              // document font when the text was set
        QRgb color = vp::Black;
        int colSpan = 1;
        int rowSpan = 1;
        std::unique_ptr<vp::Props> props;
    };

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
    quint32 seq = 0;

    Cell& cell(int r, int c) { return cells[size_t((r - 1) * cols + (c - 1))]; }
    const Cell& cell(int r, int c) const { return cells[size_t((r - 1) * cols + (c - 1))]; }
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
