/*
 * Converts QVariant values to bytes, 16- and 32-bit integers and booleans. Each value is sorted by
 * kind and handed to the matching db::ToWhole overload; a failed conversion throws a DbException
 * with a code, a message and the source text Source. Also trims spaces, compares names without
 * regard to case or edge blanks, and runs a step that may fail.
 */
#include "common/LegacyRuntime.h"

#include "platform/db/Conversions.h"
#include "platform/db/DbError.h"

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString Source = u"Tessarin"_s;

// An overflow throws code 6; every other conversion error throws code 13, "Type mismatch".
[[noreturn]] void raise(db::ConversionError error)
{
    if (error == db::ConversionError::Overflow)
        throw db::DbException(6, u"Overflow"_s, Source);
    throw db::DbException(13, u"Type mismatch"_s, Source);
}

// The kinds of value the conversions tell apart.
enum class Kind { Boolean, Whole, Decimal, Text, Other };

Kind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return Kind::Whole;
    case QMetaType::ULong:
    case QMetaType::ULongLong:   // may lie beyond qint64
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Decimal;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

// A null value throws code 94 before any conversion. True becomes -1 and false becomes 0.
qint64 toWhole(const QVariant& value, db::WholeKind kind)
{
    if (value.isNull())
        throw db::DbException(94, u"Invalid use of Null"_s, Source);
    // Starts as a type mismatch, so a value of kind Other raises code 13.
    db::WholeNumber whole{0, db::ConversionError::TypeMismatch};
    switch (kindOf(value)) {
    case Kind::Boolean:
        whole = db::ToWhole(qint64(value.toBool() ? -1 : 0), kind);
        break;
    case Kind::Whole:
        whole = db::ToWhole(value.toLongLong(), kind);
        break;
    case Kind::Decimal:
        whole = db::ToWhole(value.toDouble(), kind);
        break;
    case Kind::Text:
        whole = db::ToWhole(value.toString(), kind);
        break;
    case Kind::Other:
        break;
    }
    if (whole.error != db::ConversionError::None)
        raise(whole.error);
    return whole.value;
}

} // namespace

quint8 ToByte(const QVariant& value)
{
    return quint8(toWhole(value, db::WholeKind::Byte));
}

qint16 ToInteger(const QVariant& value)
{
    return qint16(toWhole(value, db::WholeKind::Integer));
}

qint32 ToLong(const QVariant& value)
{
    return qint32(toWhole(value, db::WholeKind::Long));
}

// A null value counts as false. Text is tried first as a boolean word, then as a number, so "0" is
// false. Text that is neither, or that parses to NaN, and values of kind Other raise a type
// mismatch.
bool IsTrue(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (kindOf(value)) {
    case Kind::Boolean:
        return value.toBool();
    case Kind::Whole:
        return value.toLongLong() != 0;
    case Kind::Decimal:
        return value.toDouble() != 0;
    case Kind::Text: {
        const QString text = value.toString();
        if (const std::optional<qint64> boolean = db::BooleanFromText(text))
            return *boolean != 0;
        if (const std::optional<double> number = db::NumberFromText(text); number && !std::isnan(*number))
            return *number != 0;
        break;
    }
    case Kind::Other:
        break;
    }
    raise(db::ConversionError::TypeMismatch);
}

// Removes only the space character at both ends and keeps tabs and inner blanks: "  a b " becomes
// "a b".
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// " An" and "AN " count as the same name.
bool SameName(const QString& a, const QString& b)
{
    return TrimBlanks(a).toUpper() == TrimBlanks(b).toUpper();
}

// Returns false only when the step throws something derived from std::exception; any other
// exception propagates to the caller.
bool IgnoreFailure(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception&) {
        // The caller has said the step may fail; its error is dropped on purpose.
        return false;
    }
}
