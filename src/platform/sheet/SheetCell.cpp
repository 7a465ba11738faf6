#include "platform/sheet/SheetCell.h"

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
    case Type::Number: return QString::number(number, 'g', QLocale::FloatingPointShortest);
    case Type::Date: return date.toString(u"dd/MM/yyyy"_s);
    case Type::DateTime: return date.toString(u"dd/MM/yyyy"_s) + u' ' + time.toString(u"HH:mm:ss"_s);
    case Type::Time: return time.toString(u"HH:mm:ss"_s);
    }
    return {};
}

QString SheetCell::plainText() const
{
    switch (type) {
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

SheetCell Sheet::cell(int row, int column) const
{
    return cells_.value(key(row, column));
}

void Sheet::setCell(int row, int column, SheetCell cell)
{
    if (cell.isEmpty())
        cells_.remove(key(row, column));
    else
        cells_.insert(key(row, column), std::move(cell));
}

} // namespace sheet
