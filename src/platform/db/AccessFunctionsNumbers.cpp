// The number functions: VAL, the conversions (CINT ... CDATE, NZ and the IS
// tests), INT, FIX, SGN and ROUND, and the aggregates FIRST, LAST, STDEV and
// VAR.
#include "platform/db/AccessFunctionsSupport.h"

#include "platform/db/Conversions.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace db::detail::access {

namespace {

// CINT, CLNG and CBYTE.
void wholeConversion(sqlite3_context* ctx, sqlite3_value* v, WholeKind kind)
{
    // The conversion is chosen by storage type, and ToWhole's errors map onto the Access errors.
    // Any other storage type is a TypeMismatch.
    WholeNumber whole;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: whole = ToWhole(qint64(sqlite3_value_int64(v)), kind); break;
    case SQLITE_FLOAT: whole = ToWhole(sqlite3_value_double(v), kind); break;
    case SQLITE_TEXT: whole = ToWhole(textOf(v), kind); break;
    default: whole.error = ConversionError::TypeMismatch; break;
    }
    switch (whole.error) {
    case ConversionError::None: return sqlite3_result_int64(ctx, whole.value);
    case ConversionError::Overflow: return resultError(ctx, Overflow);
    case ConversionError::TypeMismatch: break;
    }
    resultError(ctx, TypeMismatch);
}

// INT and FIX: the whole number `whole` makes of the argument.
void wholePart(sqlite3_context* ctx, sqlite3_value* v, double (*whole)(double))
{
    // Integers come back unchanged. For doubles, INT(-2.5) is -3 and FIX(-2.5) is -2. Results
    // below 9e18 in magnitude fit a 64-bit integer, which reaches about 9.22e18; larger ones stay
    // doubles.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_result_value(ctx, v);
    double d = 0;
    if (!numberArg(ctx, v, &d))
        return;
    const double r = whole(d);
    if (std::fabs(r) < 9.0e18)
        sqlite3_result_int64(ctx, qint64(r));
    else
        sqlite3_result_double(ctx, r);
}

} // namespace

// VBA's Val: the number at the start of the text (see the list in
// AccessFunctions.cpp).
void valFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Numbers pass through unchanged, and everything else is read as text.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_value(ctx, argv[0]);
    default: break;
    }
    const QString text = textOf(argv[0]);
    QString number;
    qsizetype i = 0;
    // Blanks are skipped between digits too, because the digit loop calls this on each pass; "1 2
    // 3" reads as 123.
    auto skipBlanks = [&]() {
        while (i < text.size()
               && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n' || text.at(i) == u'\r'))
            ++i;
    };
    skipBlanks();
    // &H hex, &O octal
    if (i + 1 < text.size() && text.at(i) == u'&') {
        const QChar kind = text.at(i + 1).toUpper();
        // Any other letter after '&' falls through to the decimal reading, which finds no digits
        // and gives 0.
        int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base) {
            i += 2;
            qint64 value = 0;
            while (i < text.size()) {
                const int digit = QStringView(u"0123456789ABCDEF").indexOf(text.at(i).toUpper());
                if (digit < 0 || digit >= base)
                    break;
                value = value * base + digit;
                if (value > 0xFFFFFFFFLL)
                    return resultError(ctx, Overflow);
                ++i;
            }
            // VBA reads &H values as 16- or 32-bit signed numbers
            if (value <= 0xFFFF && value >= 0x8000)
                value -= 0x10000;
            else if (value > 0xFFFF && value <= 0xFFFFFFFFLL && value >= 0x80000000LL)
                value -= 0x100000000LL;
            sqlite3_result_int64(ctx, value);
            return;
        }
    }
    // A sign is taken only right after the leading blanks.
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        number += text.at(i++);
    }
    bool digits = false, point = false, exponent = false;
    while (i < text.size()) {
        skipBlanks();
        if (i >= text.size())
            break;
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
            ++i;
        } else if (c == u'.' && !point && !exponent) {
            number += c;
            point = true;
            ++i;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            // an exponent only when digits follow (optionally signed)
            qsizetype j = i + 1;
            QString exp = u"e"_s;
            while (j < text.size() && text.at(j) == u' ')
                ++j;
            if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-'))
                exp += text.at(j++);
            while (j < text.size() && text.at(j) == u' ')
                ++j;
            if (j < text.size() && text.at(j).isDigit()) {
                number += exp;
                exponent = true;
                i = j;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    // Text with no digits, such as "abc" or "-", gives 0.
    if (!digits) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // A whole number is tried as a 64-bit integer first. One too long for that, such as twenty
    // nines, becomes a double.
    if (!point && !exponent) {
        bool ok = false;
        const qint64 whole = number.toLongLong(&ok);
        if (ok) {
            sqlite3_result_int64(ctx, whole);
            return;
        }
    }
    // The C locale makes '.' the decimal point whatever the system locale is.
    const double value = QLocale::c().toDouble(number);
    if (!std::isfinite(value))
        return resultError(ctx, Overflow);
    sqlite3_result_double(ctx, value);
}

// --- conversions -------------------------------------------------------------

void cintFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    wholeConversion(ctx, argv[0], WholeKind::Integer);
}

void clngFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    wholeConversion(ctx, argv[0], WholeKind::Long);
}

void cbyteFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    wholeConversion(ctx, argv[0], WholeKind::Byte);
}

void cdblFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_double(ctx, d);
}

void csngFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto d = numberOf(argv[0]);
    if (!d)
        return resultError(ctx, TypeMismatch);
    if (std::fabs(*d) > double(std::numeric_limits<float>::max()))
        return resultError(ctx, Overflow);
    // float precision, written back with the 7 significant digits a Single shows
    sqlite3_result_double(ctx, QString::number(double(float(*d)), 'g', 7).toDouble());
}

void cboolFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // A boolean word in text is tried first. Other text must read as a number, or numberArg
        // reports the error. A non-zero number gives -1, the Access True.
        if (const auto boolean = BooleanFromText(textOf(argv[0])))
            return sqlite3_result_int64(ctx, *boolean);
    }
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_int64(ctx, d != 0 ? -1 : 0);
}

void ccurFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    // Currency: a 64-bit whole number of ten-thousandths.
    const double units = bankersRound(d * 10000.0);
    // The bounds are ±2^63, the range of a 64-bit count of ten-thousandths.
    if (units < -9223372036854775808.0 || units >= 9223372036854775808.0)
        return resultError(ctx, Overflow);
    sqlite3_result_double(ctx, units / 10000.0);
}

void cstrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultText(ctx, valueText(argv[0]));
}

void cdateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    DateValue d;
    if (dateArg(ctx, argv[0], &d))
        resultText(ctx, storedDateText(d));
}

void datevalueFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    DateValue d;
    if (dateArg(ctx, argv[0], &d))
        resultText(ctx, d.value.date().toString(u"yyyy-MM-dd"_s));
}

void nzFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    // A second argument is returned even if it is itself Null. Without one, Null becomes empty
    // text.
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void isnullFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, isNull(argv[0]) ? -1 : 0);
}

void isnumericFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null and the infinities are not numeric, and true is -1.
    const auto d = isNull(argv[0]) ? std::nullopt : numberOf(argv[0]);
    sqlite3_result_int64(ctx, d && std::isfinite(*d) ? -1 : 0);
}

void isdateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only text is tested, so a number that is a valid day serial still gives 0.
    const bool ok = sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(textOf(argv[0])).has_value();
    sqlite3_result_int64(ctx, ok ? -1 : 0);
}

// --- numbers -----------------------------------------------------------------

void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    wholePart(ctx, argv[0], [](double d) { return std::floor(d); });
}

void fixFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    wholePart(ctx, argv[0], [](double d) { return std::trunc(d); });
}

void sgnFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_int64(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 digits = 0;
    if (argc > 1) {
        if (!wholeArg(ctx, argv[1], &digits))
            return;
        // The number of digits defaults to 0, and a negative one is an InvalidCall.
        if (digits < 0)
            return resultError(ctx, InvalidCall);
    }
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    const double scale = std::pow(10.0, double(digits));
    // Beyond 15 digits, or so large that it has no digits there: as it is.
    if (digits > 15 || !std::isfinite(d * scale)) {
        sqlite3_result_double(ctx, d);
        return;
    }
    // Work on the 15-significant-digit decimal form, so that 0.125 is a tie
    // (rounded to even) and 2.675 is not mistaken for 2.67499999...
    const double scaled = QString::number(d * scale, 'g', 15).toDouble();
    // ROUND(0.125, 2) scales to 12.5, rounds to 12, and gives 0.12.
    sqlite3_result_double(ctx, bankersRound(scaled) / scale);
}

// --- aggregates --------------------------------------------------------------

namespace {

// Lives in SQLite's aggregate context, which is zero-filled when first allocated, so `value`
// starts null and `seen` false.
struct PickState
{
    sqlite3_value* value;
    bool seen;
};

template<bool Last>
void pickStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!state)
        return sqlite3_result_error_nomem(ctx);
    // FIRST keeps the first row's value even when that value is Null, because `seen` is set for it
    // too. LAST replaces the value on every row. Freeing a null value is a no-op in SQLite.
    if (state->seen && !Last)
        return;
    sqlite3_value_free(state->value);
    state->value = sqlite3_value_dup(argv[0]);
    state->seen = true;
}

void pickFinal(sqlite3_context* ctx)
{
    // With no rows, no context was ever allocated, so an empty group gives Null.
    // sqlite3_result_value copies the value, which is why it can be freed right after.
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// Welford's running form: count, running mean, and m2, the sum of squared deviations from the
// mean.
struct SpreadState
{
    qint64 count;
    double mean;
    double m2;
};

void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Nulls and values that are not numbers are skipped and not counted.
    if (isNull(argv[0]))
        return;
    const auto d = numberOf(argv[0]);
    if (!d)
        return;
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, sizeof(SpreadState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    ++s->count;
    const double delta = *d - s->mean;
    s->mean += delta / double(s->count);
    // For the values 2 and 4: after 2 the mean is 2 and m2 is 0. After 4, delta is 2, the mean is
    // 3, and m2 adds 2*(4-3) = 2. VAR is then 2/1 = 2 and VARP is 2/2 = 1.
    s->m2 += delta * (*d - s->mean);
}

template<bool Sample, bool Root>
void spreadFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, 0));
    const qint64 n = s ? s->count : 0;
    // A sample needs at least two values and a population at least one; with fewer the result is
    // Null.
    if (n < (Sample ? 2 : 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double variance = s->m2 / double(Sample ? n - 1 : n);
    sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

const AggregateFunction aggregates[] = {
    {"FIRST", pickStep<false>, pickFinal},          {"LAST", pickStep<true>, pickFinal},
    {"STDEV", spreadStep, spreadFinal<true, true>}, {"STDEVP", spreadStep, spreadFinal<false, true>},
    {"VAR", spreadStep, spreadFinal<true, false>},  {"VARP", spreadStep, spreadFinal<false, false>},
};

} // namespace

std::span<const AggregateFunction> aggregateFunctions()
{
    // A view of the static table, valid for the life of the program.
    return aggregates;
}

} // namespace db::detail::access
