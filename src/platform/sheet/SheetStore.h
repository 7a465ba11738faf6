#pragma once

// How a Sheet keeps its cells; for the sheet and its reader only.

#include "platform/sheet/SheetCell.h"

#include <QSharedData>
#include <QStringView>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace sheet::detail {

// A cell in 16 bytes: where it lies, what it holds and its value.
struct CellEntry
{
    enum Kind : quint8 {
        Removed,    // emptied (only while a sheet is filled out of order)
        SharedText, // value: a text of the workbook's shared strings
        OwnText,    // value: a text of the sheet's own
        Integer,    // value: the integer
        Number,     // value: the bits of the double
        Date,       // value: the Julian day
        DateTime,   // value: the Julian day (high 32 bits) and the millisecond of the day (low 32)
        Time,       // value: the millisecond of the day
        Other,      // value: the index of the cell among the sheet's others
    };

    // no member initializers: room for entries is zeroed in one sweep
    quint32 row;
    quint16 column;
    quint8 kind;
    quint8 spare;
    quint64 value;

    static quint64 key(quint32 row, quint16 column) { return quint64(row) << 16 | column; }
    quint64 key() const { return key(row, column); }
};
static_assert(sizeof(CellEntry) == 16 && std::is_trivial_v<CellEntry>);

// An allocator that leaves the room a vector grows into unwritten, for
// buffers whose every element is written before it is read.
template<typename T>
struct UnwrittenAllocator : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template<typename U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept
    {
    }
    template<typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template<typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// Texts end to end in one buffer of UTF-16 code units. A text is known by a
// reference: its start in the buffer (low 32 bits) and its length (high 32).
class TextBuffer
{
public:
    void reserve(qsizetype units) { units_.reserve(size_t(units)); }
    // Throws std::bad_alloc where the buffer would outgrow 32-bit starts.
    quint64 add(QStringView text);
    QString text(quint64 ref) const;
    qsizetype size() const { return qsizetype(units_.size()); }
    // Gives back the room reserved and left unused, where that is much.
    void trim();

    // Room for `units` code units at the end, written straight by the caller,
    // who then gives back what it did not use with closeRoom(the end it
    // reached); std::bad_alloc where the buffer would outgrow 32-bit starts.
    char16_t* openRoom(qsizetype units)
    {
        const size_t at = units_.size();
        units_.resize(at + size_t(units));
        return units_.data() + at;
    }
    void closeRoom(const char16_t* end)
    {
        units_.resize(size_t(end - units_.data()));
        if (units_.size() > 0xFFFFFFFFu)
            throw std::bad_alloc();
    }

private:
    std::vector<char16_t, UnwrittenAllocator<char16_t>> units_;
};

// The shared strings of a workbook: their texts end to end and where each starts.
class SharedStrings
{
public:
    // Room for this many more strings and code units.
    void reserve(qsizetype count, qsizetype units);
    void add(QStringView text);
    void trim();
    qsizetype count() const { return qsizetype(starts_.size()) - 1; }

    // Strings written straight: their units in the room of texts(), the end
    // of each in the room for `count` of them, then closeStarts(the end reached).
    TextBuffer& texts() { return texts_; }
    quint32* openStarts(qsizetype count)
    {
        const size_t at = starts_.size();
        starts_.resize(at + size_t(count));
        return starts_.data() + at;
    }
    void closeStarts(const quint32* end) { starts_.resize(size_t(end - starts_.data())); }
    quint64 ref(qsizetype index) const
    {
        const quint32 start = starts_[size_t(index)];
        return start | quint64(starts_[size_t(index) + 1] - start) << 32;
    }
    QString text(quint64 ref) const { return texts_.text(ref); }

private:
    TextBuffer texts_;
    std::vector<quint32, UnwrittenAllocator<quint32>> starts_{0}; // each string's start, then the end of the last
};

// What a sheet holds besides its entries, made for the sheets that need it.
struct SheetTexts
{
    TextBuffer texts; // the texts of OwnText cells
    std::shared_ptr<const SharedStrings> shared;
    std::vector<SheetCell> others; // cells that do not pack into an entry
};

// A sheet's cells, shared between the copies of the sheet.
struct SheetData : QSharedData
{
    SheetData() = default;
    SheetData(const SheetData& other)
        : QSharedData(other),
          cells(other.cells),
          more(other.more ? std::make_unique<SheetTexts>(*other.more) : nullptr)
    {
    }
    SheetTexts& texts()
    {
        if (!more)
            more = std::make_unique<SheetTexts>();
        return *more;
    }

    std::vector<CellEntry> cells; // by row, then column; none Removed
    std::unique_ptr<SheetTexts> more;
};

// Fills a sheet in the order a file gives its cells, the last value given for
// a cell counting; an empty value empties the cell. Cells given by row and
// column cost no more than their entries; others are put in order by finish(),
// with no room beyond the entries where every cell lies in the format's grid
// (rows below 65,536, columns below 256), as every cell of a file does.
class SheetBuilder
{
public:
    // `shared` outlives the builder: a sheet takes its own share only when it
    // holds one of them.
    SheetBuilder(Sheet& sheet, const std::shared_ptr<const SharedStrings>& shared);
    SheetBuilder(Sheet& sheet, std::shared_ptr<const SharedStrings>&& shared) = delete;
    // Room for this many cells and code units of own texts.
    void reserve(qsizetype cells, qsizetype textUnits);

    void setInteger(int row, int column, qint64 value) { put(integer(row, column, value)); }
    void setNumber(int row, int column, double value) { put(number(row, column, value)); }
    // The shared string `index`; an empty one empties the cell.
    void setSharedText(int row, int column, qsizetype index);
    // A text composed already; an empty one empties the cell.
    void setOwnText(int row, int column, QStringView text);
    void setCell(int row, int column, const SheetCell& cell);
    void setEmpty(int row, int column) { put({quint32(row), quint16(column), CellEntry::Removed, 0, 0}); }

    // The entries so far where they lie in order, so that a caller may append
    // values after the last one itself; nullptr where they do not.
    std::vector<CellEntry>* orderedCells() { return sorted_ ? &data().cells : nullptr; }
    static CellEntry integer(int row, int column, qint64 value)
    {
        return {quint32(row), quint16(column), CellEntry::Integer, 0, quint64(value)};
    }
    static CellEntry number(int row, int column, double value)
    {
        CellEntry e{quint32(row), quint16(column), CellEntry::Number, 0, 0};
        std::memcpy(&e.value, &value, sizeof e.value);
        return e;
    }
    CellEntry packed(int row, int column, const SheetCell& cell);

    // Sorts what came out of order and gives back unused room.
    void finish();

    // A cell's entry (or a Removed one for an emptied cell): appended at once
    // where it comes after the last one into room there is.
    Q_ALWAYS_INLINE void put(const CellEntry& e)
    {
        if (d_ && e.kind != CellEntry::Removed) {
            std::vector<CellEntry>& cells = d_->cells;
            if (!cells.empty() && cells.size() < cells.capacity() && cells.back().key() < e.key()) {
                cells.push_back(e);
                return;
            }
        }
        putAny(e);
    }

private:
    SheetData& data();
    void putAny(const CellEntry& e);

    Sheet& sheet_;
    const std::shared_ptr<const SharedStrings>& shared_;
    SheetData* d_ = nullptr;
    bool sorted_ = true; // the entries so far lie by row and column, none Removed
};

// A cell as its entry, and back.
CellEntry pack(SheetData& d, int row, int column, const SheetCell& c);
SheetCell unpack(const SheetData& d, const CellEntry& e);

} // namespace sheet::detail
