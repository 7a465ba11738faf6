// Reading the arguments of the Access SQL functions and giving their results.
#include "platform/db/AccessFunctionsSupport.h"

#include "platform/db/Conversions.h"

#include <cmath>
#include <limits>

namespace db::detail::access {

bool isNull(sqlite3_value* v)
{
    // Only a true SQL NULL counts; an empty text or a zero is not null.
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value* v)
{
    // The text is fetched before its byte count, the order SQLite asks for, so the count matches
    // the UTF-8 form just produced. Passing the length lets embedded NUL characters through.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultError(sqlite3_context* ctx, const char* message)
{
    // A length of -1 makes SQLite read the message up to its terminating NUL.
    sqlite3_result_error(ctx, message, -1);
}

qint64 lengthLimit(sqlite3_context* ctx)
{
    // A negative new value only reads the limit and leaves it unchanged.
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    // The byte count handed to SQLite is twice the UTF-16 length and must fit an int. Texts longer
    // than INT_MAX/2 units therefore become an error instead of an overflowing size.
    if (text.size() > std::numeric_limits<int>::max() / 2)
        return resultError(ctx, OutOfStringSpace);
    // SQLITE_TRANSIENT makes SQLite copy the buffer, because the QString it points into may go
    // away once this returns.
    sqlite3_result_text16(ctx, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    // Integers become doubles, so values beyond 2^53 lose their lowest digits.
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return NumberFromText(textOf(v));
    // Blob and NULL yield none, which numberArg reports as Type mismatch.
    default: return std::nullopt;
    }
}

bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double* out)
{
    const auto d = numberOf(v);
    if (!d) {
        resultError(ctx, TypeMismatch);
        return false;
    }
    // A stored infinity or NaN is refused as Overflow before any computation uses it.
    if (!std::isfinite(*d)) {
        resultError(ctx, Overflow);
        return false;
    }
    *out = *d;
    return true;
}

bool wholeArg(sqlite3_context* ctx, sqlite3_value* v, qint64* out, qint64 low, qint64 high)
{
    // Null is checked first so that it gets its own error instead of the Type mismatch that
    // numberArg would give.
    if (isNull(v)) {
        resultError(ctx, InvalidNull);
        return false;
    }
    // Integers skip the double path, so values beyond 2^53 are compared with the bounds exactly.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(v);
        if (i < low || i > high) {
            resultError(ctx, Overflow);
            return false;
        }
        *out = i;
        return true;
    }
    double d = 0;
    if (!numberArg(ctx, v, &d))
        return false;
    // Rounding comes before the range check: 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.6 rounds up and gives Overflow. Halves go to even, so 2.5 becomes 2.
    const double r = std::nearbyint(d);
    if (r < double(low) || r > double(high)) {
        resultError(ctx, Overflow);
        return false;
    }
    *out = qint64(r);
    return true;
}

double bankersRound(double x)
{
    // nearbyint follows the current rounding mode: round half to even by default.
    return std::nearbyint(x);
}

QString numberText(double d)
{
    // Whole numbers below 1e15 in magnitude print as plain integers, so 3.0 gives "3". Others take
    // the 15-digit form: 0.1+0.2 gives "0.3", and 1e15 gives "1e+15", which is then upper-cased.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    if (s.contains(u'e')) {
        // 1e+20 -> 1E+20, as VBA writes it
        s = s.toUpper();
    }
    return s;
}

QString valueText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    // Integers are printed directly rather than through numberText, which keeps digits beyond
    // double precision.
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default: return textOf(v);
    }
}

} // namespace db::detail::access
