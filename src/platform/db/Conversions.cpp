/*
 * Reads numbers and Booleans from text and converts numbers or texts to whole numbers within the
 * range of a byte, a 16-bit or a 32-bit integer. The text overload tries a number first, then True
 * or False, and passes the value to the numeric overloads. Those overloads share one range table.
 * A failure returns 0 with the legacy error number; nothing is thrown.
 */
#include "platform/db/Conversions.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace db {

namespace {

struct Range
{
    double low;
    double high;
};

// Long falls out of the switch to the 32-bit range after it, so every kind gets a range.
Range rangeOf(WholeKind kind)
{
    switch (kind) {
    case WholeKind::Byte:
        return {0, 255};
    case WholeKind::Integer:
        return {-32768, 32767};
    case WholeKind::Long:
        break;
    }
    return {-2147483648.0, 2147483647.0};
}

} // namespace

std::optional<double> NumberFromText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    if (ok)
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    const double d2 = text.toDouble(&ok);
    if (ok && std::isfinite(d2))
        return d2;
    return std::nullopt;
}

std::optional<qint64> BooleanFromText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return -1;
    if (text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return 0;
    return std::nullopt;
}

WholeNumber ToWhole(qint64 number, WholeKind kind)
{
    const Range range = rangeOf(kind);
    // Example: 300 as Byte is above 255, so the result is 0 with Overflow (6).
    if (double(number) < range.low || double(number) > range.high)
        return {0, ConversionError::Overflow};
    return {number, ConversionError::None};
}

WholeNumber ToWhole(double number, WholeKind kind)
{
    // nearbyint follows the current rounding mode: round half to even by default.
    const double rounded = std::nearbyint(number);
    const Range range = rangeOf(kind);
    if (!std::isfinite(rounded) || rounded < range.low || rounded > range.high)
        return {0, ConversionError::Overflow};
    return {qint64(rounded), ConversionError::None};
}

WholeNumber ToWhole(const QString& text, WholeKind kind)
{
    // A text is read as a number before it is read as a Boolean. So "-1" and "True" both give -1,
    // and " 2.5 " rounds to 2.
    if (const std::optional<double> number = NumberFromText(text)) {
        if (!std::isfinite(*number))
            return {0, ConversionError::TypeMismatch};
        return ToWhole(*number, kind);
    }
    if (const std::optional<qint64> boolean = BooleanFromText(text))
        return ToWhole(*boolean, kind);
    return {0, ConversionError::TypeMismatch};
}

} // namespace db
