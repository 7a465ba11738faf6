// The Access SQL functions, registered on every connection so that the
// program's queries keep their Access meaning on SQLite. This file states
// their rules and registers them; each family lives beside it:
// AccessFunctionsText.cpp, AccessFunctionsNumbers.cpp (numbers, conversions
// and aggregates), AccessFunctionsDates.cpp, AccessFunctionsFormat.cpp, and
// what they share in AccessFunctionsSupport.
//
// General rules
// - Null in gives Null out unless said otherwise (Access raises "Invalid use of
//   Null" in several of these; a query is more useful with Null).
// - A value that cannot be converted ("abc" to a number, "31/02/2004" to a
//   date) fails the statement with "Type mismatch" (VBA's error 13); a number
//   out of the range of the conversion fails it with "Overflow" (6); a bad
//   length or position, or a date result outside the years 100 to 9999, with
//   "Invalid procedure call or argument" (5); a text longer than SQLite's
//   length limit with "Out of string space" (14). These reach the caller as
//   DbException CommandError, as Access reports a failed expression.
// - Ranges, as VBA's argument types hold them: lengths, positions, counts,
//   intervals and digits are Longs (32 bits; rounded to even first), the three
//   arguments of DATESERIAL Integers (16 bits); a day number is a date only
//   from -657434 (100-01-01) to 2958465 (9999-12-31). Beyond: "Overflow".
// - Numbers read from text: blanks around them are ignored, the decimal point
//   is "." (the program refuses another decimal separator at start-up).
//   "nan", "inf" and digits beyond the range of a double ("1e999") are no
//   numbers (NumberFromText). The infinities SQLite's REAL may hold are
//   numbers out of range: "Overflow" wherever a number is computed with.
// - Booleans are -1 (true) and 0 (false); any non-zero value is true.
// - Dates are text: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", a time alone on day
//   zero "1899-12-30 HH:MM:SS". Date arguments also accept "HH:MM[:SS]",
//   day-first "d/m/yyyy" (optionally with a time; when the second number
//   cannot be a month and the first can, they are swapped; two-digit years
//   00-29 are 20xx, 30-99 19xx) and numbers (days since 1899-12-30, the
//   fraction being the time of day).
// - Text positions and lengths count UTF-16 units, as Access does.
//
// Text
//   UCASE(s), LCASE(s)   upper/lower case of the text, Unicode-aware (Vietnamese
//                        letters with their marks: "đức" -> "ĐỨC").
//   UPPER(s), LOWER(s)   the same (replacing SQLite's ASCII-only versions).
//   LEN(s)               number of characters; a number counts its text form.
//   LEFT(s, n), LEFT$    the first n characters (all when n >= length).
//   RIGHT(s, n), RIGHT$  the last n characters. LEFT and RIGHT are join
//                        keywords in SQLite 3.40: write LEFT$(...), RIGHT$(...) or
//                        "LEFT"(...), "RIGHT"(...).
//   MID(s, start[, n]), MID$   n characters from position start (1-based);
//                        without n, the rest. start < 1 or n < 0: error.
//   TRIM, LTRIM, RTRIM   SQLite's own: remove blanks, as Access does.
//   INSTR([start,] s, t[, compare])  position (1-based) of t in s from start,
//                        0 when absent; compare 0 binary, 1 (default) without
//                        regard to case, as Access compares text. An empty t
//                        gives start. Null s or t: Null.
//   SPACE(n)             n blanks.
//   STRING(n, c)         n times the character c (a text: its first character;
//                        a number: that character code).
//   STR(x)               a number as text with a leading blank when it is not
//                        negative: STR(5) = " 5", STR(-2.5) = "-2.5".
//   LIKE                 the operator, replaced: the same wildcards as SQLite
//                        ('%' any run, '_' one character, ESCAPE), but the
//                        comparison ignores case for every letter (Unicode),
//                        as Jet does; SQLite's ignores case for ASCII only.
//
// Conversions (CINT, CLNG, CBYTE and the numbers and Booleans read from text
// follow platform/db/Conversions.h, which the program's own code shares)
//   VAL(s)               the number at the start of the text, as VBA reads it:
//                        blanks anywhere are skipped, an optional sign, digits,
//                        one ".", an exponent E/D, or &H/&O prefixes; reading
//                        stops at the first other character; no number gives 0.
//                        VAL("12abc") = 12, VAL(" 1 2 3") = 123, VAL("-2.5e1x") =
//                        -25, VAL("abc") = 0. A whole result is an integer.
//                        &H and &O beyond 32 bits, or digits beyond the range
//                        of a double: Overflow.
//   CINT(x)              whole number with banker's rounding (2.5 -> 2, 3.5 -> 4,
//                        -2.5 -> -2), range -32768..32767 else Overflow.
//   CLNG(x)              the same, range of 32 bits.
//   CBYTE(x)             the same, range 0..255.
//   CDBL(x), CSNG(x)     double; single precision (rounded to float).
//   CCUR(x)              rounded to 4 decimals with banker's rounding, within
//                        +/-922,337,203,685,477.5807 else Overflow.
//   CBOOL(x)             -1 or 0; also reads the texts "True" and "False".
//   CSTR(x)              text: whole numbers without decimals, others with up to
//                        15 significant digits ("0.1"), text unchanged.
//   CDATE(x)             the date (and time) in the stored text form.
//   DATEVALUE(x)         the date part "YYYY-MM-DD".
//   NZ(x[, y])           x, or y when x is Null (without y: the empty text).
//   ISNULL(x)            -1 when x is Null, else 0 (ISNULL is a keyword in
//                        SQLite: write "ISNULL"(x), or x IS NULL).
//   ISNUMERIC(x)         -1 when x is a number or text that reads as one.
//   ISDATE(x)            -1 when x reads as a date or time.
//   IIF(c, a, b)         SQLite's own (3.32+): a when c is non-zero, else b.
//
// Numbers
//   INT(x)               largest whole number <= x (INT(-2.5) = -3).
//   FIX(x)               x without its fraction (FIX(-2.5) = -2).
//   ABS(x)               SQLite's own.
//   SGN(x)               -1, 0 or 1.
//   ROUND(x[, n])        to n decimals (default 0) with banker's rounding like
//                        Access (ROUND(2.5) = 2, ROUND(0.125, 2) = 0.12); the
//                        result is a double. Replaces SQLite's half-up round.
//
// Dates
//   DATE()               today (local time) "YYYY-MM-DD"; DATE with arguments
//                        stays SQLite's date(time, modifiers...).
//   NOW()                now (local time) "YYYY-MM-DD HH:MM:SS".
//   YEAR, MONTH, DAY, HOUR, MINUTE, SECOND (d)   parts of a date or time.
//   WEEKDAY(d[, first])  1 for Sunday ... 7 for Saturday (first = 2: Monday is 1).
//   DATESERIAL(y, m, d)  the date, months and days beyond their range carried
//                        (DATESERIAL(2004, 13, 1) = "2005-01-01", day 0 = the
//                        last day of the month before); each argument within
//                        -32768..32767 else Overflow, the date within the
//                        years 100..9999 else Invalid procedure call.
//   DATEADD(i, n, d)     d moved by n intervals: "yyyy", "q", "m", "d", "y", "w",
//                        "ww", "h", "n", "s"; a date without time stays a date;
//                        a result outside the years 100..9999: Invalid
//                        procedure call.
//   DATEDIFF(i, d1, d2)  number of interval boundaries from d1 to d2 (same
//                        intervals; "ww" counts Sundays, "w" whole weeks).
//   FORMAT(x[, pattern]) see below. FORMAT replaces SQLite's printf-like
//                        format(); use printf() for that.
//
// FORMAT patterns
//   none / "General Number"  as CSTR.
//   "Fixed" "0.00", "Standard" "#,##0.00", "Currency" "#,##0.00", "Percent"
//   "0.00%", "Scientific" (1.23E+04), "Yes/No", "True/False", "On/Off",
//   "Short Date" "dd/mm/yyyy", "General Date" (dd/mm/yyyy plus the time when there
//   is one), "Medium Date" "dd-mmm-yy", "Long Date" "d mmmm yyyy", "Short Time"
//   "hh:nn", "Medium Time" "hh:nn AM/PM", "Long Time" "hh:nn:ss".
//   Number patterns: 0 (digit, zero-padded), # (digit if any), "." (decimal
//   point), "," between digits (thousands), % (times 100), sections "pos;neg;zero",
//   literal text in "..." or after \ . Rounding half away from zero on the
//   number's 15-digit decimal form, as Format does: FORMAT(2.675, "0.00") = "2.68".
//   Date patterns: d dd ddd dddd, m mm mmm mmmm (minutes after h/hh), yy yyyy, h hh,
//   n nn, s ss, q, w, AM/PM am/pm A/P a/p, ttttt (hh:nn:ss); / : - . and blanks as
//   they are. A pattern with 0 or # formats numbers; one with date letters dates.
//
// Aggregates
//   FIRST(x), LAST(x)    the value of the first / last row of the group, Null
//                        included, in the order the rows reach the aggregate.
//   STDEV(x), STDEVP(x)  sample / population standard deviation of the non-Null
//                        numbers (STDEV of fewer than 2 values: Null).
//   VAR(x), VARP(x)      sample / population variance, the same way.
//   COUNT, SUM, AVG, MIN, MAX   SQLite's own. AVG and "/" differ from Access on
//                        whole numbers: SQLite's "/" of two integers truncates
//                        (write x * 1.0 / y).
#include "platform/db/AccessFunctions.h"

#include "platform/db/AccessFunctionsSupport.h"

#include <exception>
#include <new>

namespace db::detail {

namespace {

using namespace access;

const ScalarFunction scalars[] = {
    {"UCASE", 1, ucaseFunction, 1},
    {"UPPER", 1, ucaseFunction, 1},
    {"LCASE", 1, lcaseFunction, 1},
    {"LOWER", 1, lcaseFunction, 1},
    {"LEN", 1, lenFunction, 1},
    {"LEFT", 2, leftFunction, 1},
    {"LEFT$", 2, leftFunction, 1},
    {"RIGHT", 2, rightFunction, 1},
    {"RIGHT$", 2, rightFunction, 1},
    {"MID", 2, midFunction, 1},
    {"MID", 3, midFunction, 1},
    {"MID$", 2, midFunction, 1},
    {"MID$", 3, midFunction, 1},
    // INSTR's start and compare are judged before its texts
    {"INSTR", 2, instrFunction, 0},
    {"INSTR", 3, instrFunction, 0},
    {"INSTR", 4, instrFunction, 0},
    {"SPACE", 1, spaceFunction, 1},
    {"STRING", 2, stringFunction, 2},
    {"STR", 1, strFunction, 1},
    {"VAL", 1, valFunction, 1},
    {"CINT", 1, cintFunction, 1},
    {"CLNG", 1, clngFunction, 1},
    {"CBYTE", 1, cbyteFunction, 1},
    {"CDBL", 1, cdblFunction, 1},
    {"CSNG", 1, csngFunction, 1},
    {"CCUR", 1, ccurFunction, 1},
    {"CBOOL", 1, cboolFunction, 1},
    {"CSTR", 1, cstrFunction, 1},
    {"CDATE", 1, cdateFunction, 1},
    {"DATEVALUE", 1, datevalueFunction, 1},
    {"NZ", 1, nzFunction, 0},
    {"NZ", 2, nzFunction, 0},
    {"ISNULL", 1, isnullFunction, 0},
    {"ISNUMERIC", 1, isnumericFunction, 0},
    {"ISDATE", 1, isdateFunction, 0},
    {"INT", 1, intFunction, 1},
    {"FIX", 1, fixFunction, 1},
    {"SGN", 1, sgnFunction, 1},
    {"ROUND", 1, roundFunction, 1},
    {"ROUND", 2, roundFunction, 2},
    {"YEAR", 1, datePartFunction<DatePart::Year>, 1},
    {"MONTH", 1, datePartFunction<DatePart::Month>, 1},
    {"DAY", 1, datePartFunction<DatePart::Day>, 1},
    {"HOUR", 1, datePartFunction<DatePart::Hour>, 1},
    {"MINUTE", 1, datePartFunction<DatePart::Minute>, 1},
    {"SECOND", 1, datePartFunction<DatePart::Second>, 1},
    {"WEEKDAY", 1, weekdayFunction, 1},
    {"WEEKDAY", 2, weekdayFunction, 1},
    {"DATESERIAL", 3, dateserialFunction, 3},
    {"DATEADD", 3, dateaddFunction, 3},
    {"DATEDIFF", 3, datediffFunction, 3},
    {"FORMAT", 1, formatFunction, 1},
    {"FORMAT", 2, formatFunction, 1},
    {"LIKE", 2, likeFunction, 2},
    {"LIKE", 3, likeFunction, 3},
};

// Not deterministic: the clock.
const ScalarFunction clock[] = {
    {"DATE", 0, dateNowFunction, 0},
    {"NOW", 0, nowFunction, 0},
};

// Runs a function's body where SQLite called it. SQLite's frames are C: no
// exception may unwind through them, so each ends here as the statement's
// error.
template<typename Body>
void guarded(sqlite3_context* ctx, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "Unknown error", -1);
    }
}

// Every scalar function is called through here, its entry as the user data.
void callScalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept
{
    guarded(ctx, [&] {
        const auto* f = static_cast<const ScalarFunction*>(sqlite3_user_data(ctx));
        for (int i = 0; i < f->nullIn; ++i) {
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        }
        f->fn(ctx, argc, argv);
    });
}

// And every aggregate through these.
void callStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept
{
    guarded(ctx, [&] { static_cast<const AggregateFunction*>(sqlite3_user_data(ctx))->step(ctx, argc, argv); });
}

void callFinal(sqlite3_context* ctx) noexcept
{
    guarded(ctx, [&] { static_cast<const AggregateFunction*>(sqlite3_user_data(ctx))->final(ctx); });
}

} // namespace

int registerScalarFunctions(sqlite3* handle, std::span<const ScalarFunction> functions, int flags)
{
    for (const ScalarFunction& f : functions) {
        const int rc = sqlite3_create_function_v2(handle, f.name, f.argc, flags, const_cast<ScalarFunction*>(&f),
                                                  callScalar, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int registerAccessFunctions(sqlite3* handle)
{
    int rc = registerScalarFunctions(handle, scalars, SQLITE_UTF8 | SQLITE_DETERMINISTIC);
    if (rc == SQLITE_OK)
        rc = registerScalarFunctions(handle, clock, SQLITE_UTF8);
    for (const AggregateFunction& f : aggregateFunctions()) {
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_create_function_v2(handle, f.name, 1, SQLITE_UTF8, const_cast<AggregateFunction*>(&f), nullptr,
                                        callStep, callFinal, nullptr);
    }
    return rc;
}

} // namespace db::detail
