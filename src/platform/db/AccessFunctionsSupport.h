#pragma once
// What the Access SQL functions share: reading their arguments, giving their
// results and errors, reading dates, and the tables each family of functions
// hands to the registration (AccessFunctions.cpp, which also states the
// rules). Internal to the database layer.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <span>
#include <sqlite3.h>

namespace db::detail::access {

// --- arguments and results -------------------------------------------------

inline constexpr const char* TypeMismatch = "Type mismatch";
inline constexpr const char* Overflow = "Overflow";
inline constexpr const char* InvalidCall = "Invalid procedure call or argument";
inline constexpr const char* InvalidNull = "Invalid use of Null";
inline constexpr const char* OutOfStringSpace = "Out of string space";

// VBA's Long and Integer, the types of the whole-number arguments.
inline constexpr qint64 LongMin = -2147483648LL;
inline constexpr qint64 LongMax = 2147483647LL;
inline constexpr qint64 IntegerMin = -32768;
inline constexpr qint64 IntegerMax = 32767;

bool isNull(sqlite3_value* v);
QString textOf(sqlite3_value* v);
void resultError(sqlite3_context* ctx, const char* message);
// The longest text a result may hold, in bytes of UTF-8: SQLite's limit.
qint64 lengthLimit(sqlite3_context* ctx);
void resultText(sqlite3_context* ctx, const QString& text);

// A number from an argument: integers and reals as they are, text that reads
// as a number. Blobs and other text: none.
std::optional<double> numberOf(sqlite3_value* v);
// A number to compute with: Type mismatch for what is no number, Overflow for
// one beyond the range of a double.
bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double* out);
// A whole-number argument (lengths, positions, counts), rounded like VBA and
// held to the range of its VBA type, a Long unless said otherwise.
bool wholeArg(sqlite3_context* ctx, sqlite3_value* v, qint64* out, qint64 low = LongMin, qint64 high = LongMax);

double bankersRound(double x);
// Text form of a number as VBA writes it (CStr): integers plainly, others with
// up to 15 significant digits.
QString numberText(double d);
// Any argument as text: numbers in their CStr form.
QString valueText(sqlite3_value* v);

// --- dates -------------------------------------------------------------------

inline const QDate DayZero{1899, 12, 30};

bool inDateRange(const QDate& date);
// A two-digit year: 00-29 are 20xx, 30-99 19xx.
int expandYear(int year, int digits);

struct DateValue
{
    QDateTime value;
    bool hasDate = false;
    bool hasTime = false;
};

// A date, a date and time or a time alone, as typed or stored.
std::optional<DateValue> parseDateText(const QString& raw);
// The date of a day number (the fraction is the time of day); none outside
// the dates Access holds.
std::optional<DateValue> dateFromSerial(double serial);
// A date argument: a day number, or text that reads as a date or a time.
// Type mismatch for anything else, Overflow for a day number outside the
// dates Access holds.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, DateValue* out);
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", a time alone on day zero.
QString storedDateText(const DateValue& d);

// --- the functions of each family -------------------------------------------
// Each is called with the arguments SQLite gives it, once the registration has
// turned the Nulls it does not judge itself into a Null result.

using SqlFunction = void(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// AccessFunctionsText.cpp
SqlFunction ucaseFunction, lcaseFunction, lenFunction, leftFunction, rightFunction, midFunction, instrFunction,
    spaceFunction, stringFunction, strFunction, likeFunction;

// AccessFunctionsNumbers.cpp
SqlFunction valFunction, cintFunction, clngFunction, cbyteFunction, cdblFunction, csngFunction, ccurFunction,
    cboolFunction, cstrFunction, cdateFunction, datevalueFunction, nzFunction, isnullFunction, isnumericFunction,
    isdateFunction, intFunction, fixFunction, sgnFunction, roundFunction;

struct AggregateFunction
{
    const char* name;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
};
// FIRST, LAST, STDEV, STDEVP, VAR and VARP.
std::span<const AggregateFunction> aggregateFunctions();

// AccessFunctionsDates.cpp
SqlFunction dateNowFunction, nowFunction, weekdayFunction, dateserialFunction, dateaddFunction, datediffFunction;

enum class DatePart { Year, Month, Day, Hour, Minute, Second };
int datePartOf(const QDateTime& v, DatePart part);

// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND.
template<DatePart Part>
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    DateValue d;
    if (dateArg(ctx, argv[0], &d))
        sqlite3_result_int64(ctx, datePartOf(d.value, Part));
}

// AccessFunctionsFormat.cpp
SqlFunction formatFunction;

} // namespace db::detail::access
