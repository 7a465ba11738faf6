/*
 * Builds single cells and their text, and keeps a worksheet's cells as packed entries in a vector
 * sorted by key, held in shared data that copies of a Sheet share. cell() and setCell() both find
 * a cell by binary search over that order. setCell() keeps the order by inserting at the found
 * place, overwriting a match, or erasing it when the new cell is empty. pack and unpack convert
 * between SheetCell and entry.
 */
#include "platform/sheet/SheetCell.h"

#include "platform/sheet/SheetStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sheet {

bool SheetCell::isNumeric() const
{
    return type != Type::Empty && type != Type::Text;
}

QString SheetCell::displayText() const
{
    switch (type) {
    case Type::Empty: return {};
    case Type::Text: return text;
    case Type::Integer: return QString::number(integer);
    // Shortest text that reads back as the same double: 0.1 gives 0.1, and 0.1 + 0.2 gives
    // 0.30000000000000004.
    case Type::Number: return QString::number(number, 'g', QLocale::FloatingPointShortest);
    case Type::Date: return date.toString(u"dd/MM/yyyy"_s);
    case Type::DateTime: return date.toString(u"dd/MM/yyyy"_s) + u' ' + time.toString(u"HH:mm:ss"_s);
    case Type::Time: return time.toString(u"HH:mm:ss"_s);
    }
    // Reached only for a type value outside the enum.
    return {};
}

QString SheetCell::plainText() const
{
    switch (type) {
    // Dates come out as yyyy-MM-dd; times and all other types use displayText.
    case Type::Date: return date.toString(Qt::ISODate);
    case Type::DateTime: return date.toString(Qt::ISODate) + u' ' + time.toString(u"HH:mm:ss"_s);
    default: return displayText();
    }
}

SheetCell SheetCell::fromText(const QString& value)
{
    SheetCell c;
    c.type = Type::Text;
    c.text = value.normalized(QString::NormalizationForm_C);
    return c;
}

SheetCell SheetCell::fromInteger(qint64 value)
{
    SheetCell c;
    c.type = Type::Integer;
    c.integer = value;
    return c;
}

SheetCell SheetCell::fromNumber(double value)
{
    SheetCell c;
    c.type = Type::Number;
    c.number = value;
    return c;
}

SheetCell SheetCell::fromDate(QDate value)
{
    SheetCell c;
    c.type = Type::Date;
    c.date = value;
    return c;
}

SheetCell SheetCell::fromDateTime(QDate d, QTime t)
{
    SheetCell c;
    c.type = Type::DateTime;
    c.date = d;
    c.time = t;
    return c;
}

SheetCell SheetCell::fromTime(QTime t)
{
    SheetCell c;
    c.type = Type::Time;
    c.time = t;
    return c;
}


using detail::CellEntry;

Sheet::Sheet() = default;

Sheet::Sheet(QString name, int rows, int columns)
    : name_(std::move(name)),
      rows_(rows),
      columns_(columns)
{
}

// Defined here, where SheetStore.h makes SheetData complete, since copying and destroying the
// shared pointer need the full type.
Sheet::Sheet(const Sheet& other) = default;
Sheet::Sheet(Sheet&& other) noexcept = default;
Sheet& Sheet::operator=(const Sheet& other) = default;
Sheet& Sheet::operator=(Sheet&& other) noexcept = default;
Sheet::~Sheet() = default;

bool Sheet::hasData() const
{
    // Const access to d_ does not detach, so reading never copies shared cells.
    return d_ && !d_->cells.empty();
}

SheetCell Sheet::cell(int row, int column) const
{
    // The key holds the column in 16 bits, so columns above 0xFFFF cannot be looked up and read as
    // empty, like negative ones.
    if (!d_ || row < 0 || column < 0 || column > 0xFFFF)
        return {};
    const std::vector<CellEntry>& cells = d_->cells;
    const quint64 key = CellEntry::key(quint32(row), quint16(column));
    // Relies on the cells staying sorted by key; this gives the first entry not below the key.
    const auto at
        = std::lower_bound(cells.begin(), cells.end(), key, [](const CellEntry& e, quint64 k) { return e.key() < k; });
    if (at == cells.end() || at->key() != key)
        return {};
    return detail::unpack(*d_, *at);
}

void Sheet::forEachCell(const std::function<void(int row, int column)>& visit) const
{
    if (!d_)
        return;
    for (const CellEntry& e : d_->cells)
        visit(int(e.row), int(e.column));
}

void Sheet::setCell(int row, int column, SheetCell cell)
{
    // Clearing a cell of a sheet that has no data returns before any SheetData is made.
    if (row < 0 || column < 0 || column > 0xFFFF || (cell.isEmpty() && !d_))
        return;
    if (!d_)
        d_ = new detail::SheetData;
    // Non-const access detaches: a sheet that shares its cells with a copy gets its own before the
    // change, and the copy stays as it was.
    detail::SheetData& d = *d_;
    const quint64 key = CellEntry::key(quint32(row), quint16(column));
    const auto at = std::lower_bound(d.cells.begin(), d.cells.end(), key,
                                     [](const CellEntry& e, quint64 k) { return e.key() < k; });
    const bool found = at != d.cells.end() && at->key() == key;
    if (cell.isEmpty()) {
        // Erasing keeps the order; clearing a cell that is not stored does nothing.
        if (found)
            d.cells.erase(at);
        return;
    }
    const CellEntry e = detail::pack(d, row, column, cell);
    // Inserting at the lower_bound place keeps the vector sorted for later searches.
    if (found)
        *at = e;
    else
        d.cells.insert(at, e);
}

} // namespace sheet
