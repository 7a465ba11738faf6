#include "platform/sheet/SheetStore.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace sheet {
namespace detail {
namespace {

// A time as the millisecond of its day, -1 for none.
qint32 msecs(QTime time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

QTime timeAt(qint32 msecs)
{
    return msecs < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(msecs);
}

} // namespace

// The entry of a cell. A cell whose other fields are not those of its type's
// constructor, and a date-time beyond the Julian days 32 bits hold, goes whole
// among the sheet's others, so that every cell reads back equal.
CellEntry pack(SheetData& d, int row, int column, const SheetCell& c)
{
    using Type = SheetCell::Type;
    CellEntry e{quint32(row), quint16(column), CellEntry::Other, 0, 0};
    const bool text = !c.text.isEmpty();
    const bool integer = c.integer != 0;
    const bool number = c.number != 0;
    const bool date = !c.date.isNull();
    const bool time = !c.time.isNull();
    switch (c.type) {
    case Type::Empty: e.kind = CellEntry::Removed; return e;
    case Type::Text:
        if (!integer && !number && !date && !time) {
            e.kind = CellEntry::OwnText;
            e.value = d.texts().texts.add(c.text);
            return e;
        }
        break;
    case Type::Integer:
        if (!text && !number && !date && !time) {
            e.kind = CellEntry::Integer;
            e.value = quint64(c.integer);
            return e;
        }
        break;
    case Type::Number:
        if (!text && !integer && !date && !time) {
            e.kind = CellEntry::Number;
            std::memcpy(&e.value, &c.number, sizeof e.value);
            return e;
        }
        break;
    case Type::Date:
        if (!text && !integer && !number && !time) {
            e.kind = CellEntry::Date;
            e.value = quint64(c.date.toJulianDay());
            return e;
        }
        break;
    case Type::DateTime: {
        const qint64 day = c.date.toJulianDay();
        if (!text && !integer && !number && day >= std::numeric_limits<qint32>::min()
            && day <= std::numeric_limits<qint32>::max()) {
            e.kind = CellEntry::DateTime;
            e.value = quint64(quint32(qint32(day))) << 32 | quint32(msecs(c.time));
            return e;
        }
        break;
    }
    case Type::Time:
        if (!text && !integer && !number && !date) {
            e.kind = CellEntry::Time;
            e.value = quint32(msecs(c.time));
            return e;
        }
        break;
    }
    std::vector<SheetCell>& others = d.texts().others;
    e.value = others.size();
    others.push_back(c);
    return e;
}

SheetCell unpack(const SheetData& d, const CellEntry& e)
{
    SheetCell c;
    switch (e.kind) {
    case CellEntry::Removed: break;
    case CellEntry::SharedText:
        c.type = SheetCell::Type::Text;
        c.text = d.more->shared->text(e.value);
        break;
    case CellEntry::OwnText:
        c.type = SheetCell::Type::Text;
        c.text = d.more->texts.text(e.value);
        break;
    case CellEntry::Integer: return SheetCell::fromInteger(qint64(e.value));
    case CellEntry::Number: {
        double value = 0;
        std::memcpy(&value, &e.value, sizeof value);
        return SheetCell::fromNumber(value);
    }
    case CellEntry::Date: return SheetCell::fromDate(QDate::fromJulianDay(qint64(e.value)));
    case CellEntry::DateTime:
        return SheetCell::fromDateTime(QDate::fromJulianDay(qint32(quint32(e.value >> 32))),
                                       timeAt(qint32(quint32(e.value))));
    case CellEntry::Time: return SheetCell::fromTime(timeAt(qint32(quint32(e.value))));
    case CellEntry::Other: return d.more->others[size_t(e.value)];
    }
    return c;
}

namespace {

bool byKey(const CellEntry& a, const CellEntry& b)
{
    return a.key() < b.key();
}

// While the entries of a sheet filled out of order are sorted, each carries
// its place in the order they were given, so that a plain sort by cell and
// place puts the last value given for a cell last without the room a stable
// sort takes. For a cell of the format's grid (rows below 65,536, columns
// below 256) the entry's first eight bytes then hold one number: the row (16
// bits), the column (8), the place (32) and the kind (8).
bool inGrid(const CellEntry& e)
{
    return e.row < 0x10000 && e.column < 0x100;
}

static_assert(offsetof(CellEntry, value) == sizeof(quint64));

void tag(CellEntry& e, quint32 place)
{
    const quint64 order = quint64(e.row) << 48 | quint64(e.column) << 40 | quint64(place) << 8 | e.kind;
    std::memcpy(&e, &order, sizeof order);
}

quint64 order(const CellEntry& e)
{
    quint64 order = 0;
    std::memcpy(&order, &e, sizeof order);
    return order;
}

void untag(CellEntry& e)
{
    const quint64 o = order(e);
    e.row = quint32(o >> 48);
    e.column = quint16(o >> 40 & 0xFF);
    e.kind = quint8(o);
    e.spare = 0;
}

// Whether a vector has much more room than it uses: then its room is given back.
bool roomy(size_t size, size_t capacity, size_t unit)
{
    return (capacity - size) * unit > 65536 && capacity - size > size / 8;
}

// Gives back a buffer's unused room, as shrink_to_fit() does (where there is
// no memory for the copy, the room stays), copying its elements in one sweep.
template<typename T>
void shrink(std::vector<T, UnwrittenAllocator<T>>& v)
{
    try {
        std::vector<T, UnwrittenAllocator<T>> kept;
        kept.resize(v.size());
        if (!v.empty())
            std::memcpy(kept.data(), v.data(), v.size() * sizeof(T));
        v.swap(kept);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

quint64 TextBuffer::add(QStringView text)
{
    const size_t start = units_.size();
    if (start + size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    units_.resize(start + size_t(text.size()));
    if (!text.isEmpty())
        std::memcpy(units_.data() + start, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return quint64(start) | quint64(text.size()) << 32;
}

QString TextBuffer::text(quint64 ref) const
{
    return QString(reinterpret_cast<const QChar*>(units_.data() + (ref & 0xFFFFFFFF)), qsizetype(ref >> 32));
}

void TextBuffer::trim()
{
    if (roomy(units_.size(), units_.capacity(), sizeof(char16_t)))
        shrink(units_);
}

void SharedStrings::reserve(qsizetype count, qsizetype units)
{
    starts_.reserve(starts_.size() + size_t(count));
    texts_.reserve(texts_.size() + units);
}

void SharedStrings::trim()
{
    if (roomy(starts_.size(), starts_.capacity(), sizeof(quint32)))
        shrink(starts_);
    texts_.trim();
}

void SharedStrings::add(QStringView text)
{
    texts_.add(text);
    starts_.push_back(quint32(texts_.size()));
}

SheetBuilder::SheetBuilder(Sheet& sheet, const std::shared_ptr<const SharedStrings>& shared)
    : sheet_(sheet),
      shared_(shared)
{
    if (sheet_.d_) {
        d_ = sheet_.d_.data();
        sorted_ = true; // a sheet's own entries are in order
    }
}

SheetData& SheetBuilder::data()
{
    if (!d_) {
        sheet_.d_ = new SheetData;
        d_ = sheet_.d_.data();
    }
    return *d_;
}

void SheetBuilder::reserve(qsizetype cells, qsizetype textUnits)
{
    if (cells > 0)
        data().cells.reserve(data().cells.size() + size_t(cells));
    if (textUnits > 0)
        data().texts().texts.reserve(data().texts().texts.size() + textUnits);
}

void SheetBuilder::setSharedText(int row, int column, qsizetype index)
{
    const quint64 ref = shared_->ref(index);
    if (ref >> 32 == 0) {
        setEmpty(row, column);
        return;
    }
    if (!data().texts().shared)
        data().texts().shared = shared_;
    put({quint32(row), quint16(column), CellEntry::SharedText, 0, ref});
}

void SheetBuilder::setOwnText(int row, int column, QStringView text)
{
    if (text.isEmpty())
        setEmpty(row, column);
    else
        put({quint32(row), quint16(column), CellEntry::OwnText, 0, data().texts().texts.add(text)});
}

void SheetBuilder::setCell(int row, int column, const SheetCell& cell)
{
    if (cell.isEmpty())
        setEmpty(row, column);
    else
        put(pack(data(), row, column, cell));
}

CellEntry SheetBuilder::packed(int row, int column, const SheetCell& cell)
{
    return pack(data(), row, column, cell);
}

void SheetBuilder::putAny(const CellEntry& e)
{
    if (!d_ && e.kind == CellEntry::Removed)
        return;
    std::vector<CellEntry>& cells = data().cells;
    if (!cells.empty()) {
        CellEntry& last = cells.back();
        const quint64 key = e.key();
        if (last.key() == key) {
            if (sorted_ && e.kind == CellEntry::Removed)
                cells.pop_back();
            else
                last = e;
            return;
        }
        if (last.key() > key)
            sorted_ = false;
    }
    // in order, an emptied cell was never there
    if (!sorted_ || e.kind != CellEntry::Removed)
        cells.push_back(e);
}

void SheetBuilder::finish()
{
    if (!d_)
        return;
    std::vector<CellEntry>& cells = d_->cells;
    if (!sorted_) {
        // the last value given for a cell counts
        if (cells.size() <= std::numeric_limits<quint32>::max() && std::all_of(cells.begin(), cells.end(), inGrid)) {
            for (size_t i = 0; i < cells.size(); ++i)
                tag(cells[i], quint32(i));
            std::sort(cells.begin(), cells.end(),
                      [](const CellEntry& a, const CellEntry& b) { return order(a) < order(b); });
            for (CellEntry& e : cells)
                untag(e);
        } else {
            std::stable_sort(cells.begin(), cells.end(), byKey); // takes room for half the entries
        }
        auto out = cells.begin();
        for (auto it = cells.begin(); it != cells.end();) {
            auto next = it + 1;
            while (next != cells.end() && next->key() == it->key())
                ++next;
            if ((next - 1)->kind != CellEntry::Removed)
                *out++ = *(next - 1);
            it = next;
        }
        cells.erase(out, cells.end());
        sorted_ = true;
    }
    if (roomy(cells.size(), cells.capacity(), sizeof(CellEntry)))
        cells.shrink_to_fit();
    if (d_->more)
        d_->more->texts.trim();
}

} // namespace detail
} // namespace sheet
