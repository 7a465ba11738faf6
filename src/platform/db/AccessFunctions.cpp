// The Access SQL functions, registered on every connection so that the
// program's queries keep their Access meaning on SQLite.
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

#include "platform/db/Conversions.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QTime>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db::detail {

namespace {

// --- arguments and results -------------------------------------------------

const char* const TypeMismatch = "Type mismatch";
const char* const Overflow = "Overflow";
const char* const InvalidCall = "Invalid procedure call or argument";
const char* const InvalidNull = "Invalid use of Null";
const char* const OutOfStringSpace = "Out of string space";

// VBA's Long and Integer, the types of the whole-number arguments.
constexpr qint64 LongMin = -2147483648LL;
constexpr qint64 LongMax = 2147483647LL;
constexpr qint64 IntegerMin = -32768;
constexpr qint64 IntegerMax = 32767;

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value* v)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultError(sqlite3_context* ctx, const char* message)
{
    sqlite3_result_error(ctx, message, -1);
}

// The longest text a result may hold, in bytes of UTF-8: SQLite's limit.
qint64 lengthLimit(sqlite3_context* ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.size() > std::numeric_limits<int>::max() / 2)
        return resultError(ctx, OutOfStringSpace);
    sqlite3_result_text16(ctx, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// A number from an argument: integers and reals as they are, text that reads
// as a number. Blobs and other text: none.
std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return NumberFromText(textOf(v));
    default:
        return std::nullopt;
    }
}

// A number to compute with: Type mismatch for what is no number, Overflow for
// one beyond the range of a double.
bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double* out)
{
    const auto d = numberOf(v);
    if (!d) {
        resultError(ctx, TypeMismatch);
        return false;
    }
    if (!std::isfinite(*d)) {
        resultError(ctx, Overflow);
        return false;
    }
    *out = *d;
    return true;
}

// A whole-number argument (lengths, positions, counts), rounded like VBA and
// held to the range of its VBA type, a Long unless said otherwise.
bool wholeArg(sqlite3_context* ctx, sqlite3_value* v, qint64* out, qint64 low = LongMin, qint64 high = LongMax)
{
    if (isNull(v)) {
        resultError(ctx, InvalidNull);
        return false;
    }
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

// Text form of a number as VBA writes it (CStr): integers plainly, others with
// up to 15 significant digits.
QString numberText(double d)
{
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
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default:
        return textOf(v);
    }
}

// --- dates -------------------------------------------------------------------

const QDate DayZero(1899, 12, 30);
// The dates Access holds, as day numbers from DayZero: 100-01-01 to 9999-12-31.
constexpr double FirstDaySerial = -657434;
constexpr double LastDaySerial = 2958465;

bool inDateRange(const QDate& date)
{
    return date.isValid() && date.year() >= 100 && date.year() <= 9999;
}

struct DateValue
{
    QDateTime value;
    bool hasDate = false;
    bool hasTime = false;
};

int expandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

std::optional<QTime> parseTime(const QString& raw)
{
    QString text = raw.trimmed();
    bool pm = false;
    bool am = false;
    if (text.endsWith(u"PM"_s, Qt::CaseInsensitive)) {
        pm = true;
        text.chop(2);
    } else if (text.endsWith(u"AM"_s, Qt::CaseInsensitive)) {
        am = true;
        text.chop(2);
    }
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = true;
    int h = parts[0].trimmed().toInt(&ok1);
    const int m = parts[1].trimmed().toInt(&ok2);
    double s = 0;
    if (parts.size() == 3)
        s = parts[2].trimmed().toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3 || !(s >= 0 && s < 60))
        return std::nullopt;
    if (pm && h < 12)
        h += 12;
    if (am && h == 12)
        h = 0;
    const QTime t(h, m, int(s), int(std::lround((s - std::floor(s)) * 1000)) % 1000);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDate> parseDatePart(const QString& text)
{
    // ISO: yyyy-mm-dd
    static const QList<QChar> separators{u'-', u'/', u'.'};
    for (const QChar sep : separators) {
        const QStringList parts = text.split(sep);
        if (parts.size() != 3)
            continue;
        bool ok0 = false, ok1 = false, ok2 = false;
        int a = parts[0].toInt(&ok0);
        int b = parts[1].toInt(&ok1);
        int c = parts[2].toInt(&ok2);
        if (!ok0 || !ok1 || !ok2)
            return std::nullopt;
        if (parts[0].size() == 4) {   // year first
            const QDate d(a, b, c);
            return inDateRange(d) ? std::optional<QDate>(d) : std::nullopt;
        }
        // day first; swap when the month cannot be one and the day can
        if (b > 12 && a <= 12)
            std::swap(a, b);
        const QDate d(expandYear(c, int(parts[2].size())), b, a);
        return inDateRange(d) ? std::optional<QDate>(d) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<DateValue> parseDateText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    DateValue result;
    if (!text.contains(u'-') && !text.contains(u'/') && text.count(u'.') != 2) {
        const auto t = parseTime(text);
        if (!t)
            return std::nullopt;
        result.value = QDateTime(DayZero, *t);
        result.hasTime = true;
        return result;
    }
    QString datePart = text;
    QString timePart;
    const qsizetype split = text.indexOf(QRegularExpression(u"[ T]"_s));
    if (split > 0) {
        datePart = text.left(split);
        timePart = text.mid(split + 1).trimmed();
    }
    const auto d = parseDatePart(datePart);
    if (!d)
        return std::nullopt;
    QTime t(0, 0);
    if (!timePart.isEmpty()) {
        const auto parsed = parseTime(timePart);
        if (!parsed)
            return std::nullopt;
        t = *parsed;
        result.hasTime = true;
    }
    result.value = QDateTime(*d, t);
    result.hasDate = true;
    return result;
}

// The date of a day number (the fraction is the time of day); none outside
// the dates Access holds.
std::optional<DateValue> dateFromSerial(double serial)
{
    const double days = std::floor(serial);
    if (!(days >= FirstDaySerial && days <= LastDaySerial))
        return std::nullopt;
    double fraction = serial - days;
    DateValue result;
    const qint64 ms = std::llround(fraction * 86400000.0);
    result.value = QDateTime(DayZero.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
    if (!inDateRange(result.value.date()))
        return std::nullopt;
    result.hasDate = true;
    result.hasTime = ms != 0;
    return result;
}

// A date argument: a day number, or text that reads as a date or a time.
// Type mismatch for anything else, Overflow for a day number outside the
// dates Access holds.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, DateValue* out)
{
    std::optional<DateValue> d;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = dateFromSerial(sqlite3_value_double(v));
        if (!d) {
            resultError(ctx, Overflow);
            return false;
        }
        break;
    case SQLITE_TEXT:
        d = parseDateText(textOf(v));
        break;
    default:
        break;
    }
    if (!d) {
        resultError(ctx, TypeMismatch);
        return false;
    }
    *out = *d;
    return true;
}

QString storedDateText(const DateValue& d)
{
    if (d.hasTime || !d.hasDate) {
        if (!d.hasDate)
            return QDateTime(DayZero, d.value.time()).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        return d.value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    return d.value.date().toString(u"yyyy-MM-dd"_s);
}

// --- FORMAT ------------------------------------------------------------------

// The digits of |d| rounded half away from zero at `decimals` decimals, taken
// from its 15-significant-digit decimal form: integer and fraction digits.
void roundedDigits(double d, int decimals, QString* integerDigits, QString* fractionDigits)
{
    d = std::fabs(d);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", d);
    // "d.dddddddddddddde+XX"
    QString mantissa;
    int exponent = 0;
    {
        const QString s = QString::fromLatin1(buffer);
        const qsizetype e = s.indexOf(u'e');
        mantissa = s.left(e);
        mantissa.remove(u'.');
        exponent = s.mid(e + 1).toInt();
    }
    // value = 0.<mantissa> * 10^(exponent + 1)
    int pointPos = exponent + 1;   // digits before the decimal point
    int keep = pointPos + decimals;
    QString digits = mantissa;
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++pointPos;
                ++keep;
            }
        }
    }
    while (digits.size() < keep)
        digits.append(u'0');
    if (pointPos <= 0) {
        *integerDigits = QString();
        QString frac = QString(-pointPos, u'0') + digits;
        frac.truncate(decimals);
        while (frac.size() < decimals)
            frac.append(u'0');
        *fractionDigits = frac;
    } else {
        *integerDigits = digits.left(pointPos);
        *fractionDigits = digits.mid(pointPos, decimals);
    }
    // strip leading zeros of the integer part
    int lead = 0;
    while (lead < integerDigits->size() && integerDigits->at(lead) == u'0')
        ++lead;
    integerDigits->remove(0, lead);
}

QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (!quoted && c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// None when the number is beyond the range of a double (after "%").
std::optional<QString> formatNumberSection(double value, const QString& section)
{
    // Find the numeric core: from the first to the last digit placeholder.
    qsizetype first = -1, last = -1;
    bool quoted = false;
    bool percent = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == u'%') {
            percent = true;
        }
    }
    auto literal = [](const QString& part) {
        QString out;
        bool q = false;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            if (c == u'"') {
                q = !q;
                continue;
            }
            if (!q && c == u'\\' && i + 1 < part.size()) {
                out += part.at(++i);
                continue;
            }
            out += c;
        }
        return out;
    };
    if (percent)
        value *= 100;
    if (!std::isfinite(value))
        return std::nullopt;
    if (first < 0)
        return literal(section);
    // a decimal point directly before the first placeholder belongs to the core
    if (first > 0 && section.at(first - 1) == u'.')
        --first;
    const QString core = section.mid(first, last - first + 1);
    const qsizetype point = core.indexOf(u'.');
    const QString intPattern = point >= 0 ? core.left(point) : core;
    const QString fracPattern = point >= 0 ? core.mid(point + 1) : QString();
    const bool thousands = intPattern.contains(u',');
    const int minInt = int(intPattern.count(u'0'));
    const int requiredFrac = int(fracPattern.count(u'0'));
    const int totalFrac = requiredFrac + int(fracPattern.count(u'#'));

    QString intDigits, fracDigits;
    roundedDigits(value, totalFrac, &intDigits, &fracDigits);
    while (fracDigits.size() > requiredFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    if (thousands) {
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, u',');
    }
    QString number = intDigits;
    if (point >= 0)
        number += u'.' + fracDigits;   // Format(7, "0.##") is "7.", as in Access
    return literal(section.left(first)) + number + literal(section.mid(last + 1));
}

std::optional<QString> formatNumber(double value, const QString& pattern)
{
    const QStringList sections = splitSections(pattern);
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatNumberSection(0, sections.at(2));
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatNumberSection(-value, sections.at(1));
    const std::optional<QString> formatted = formatNumberSection(std::fabs(value), sections.at(0));
    if (!formatted)
        return std::nullopt;
    const QString& text = *formatted;
    // a negative number that rounds to zero digits keeps no sign
    bool allZero = true;
    for (const QChar c : text) {
        if (c.isDigit() && c != u'0') {
            allZero = false;
            break;
        }
    }
    return value < 0 && !allZero ? u'-' + text : text;
}

void resultFormattedNumber(sqlite3_context* ctx, double value, const QString& pattern)
{
    const std::optional<QString> text = formatNumber(value, pattern);
    if (!text)
        return resultError(ctx, Overflow);
    resultText(ctx, *text);
}

QString formatDate(const DateValue& d, const QString& pattern)
{
    const QLocale c = QLocale::c();
    const QDate date = d.value.date();
    const QTime time = d.value.time();
    QString out;
    bool afterHour = false;   // the next m/mm means minutes
    qsizetype i = 0;
    auto run = [&](QChar ch) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == ch)
            ++n;
        return n;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    while (i < pattern.size()) {
        const QChar ch = pattern.at(i);
        const QChar lower = ch.toLower();
        if (ch == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (ch == u'\\' && i + 1 < pattern.size()) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (pattern.mid(i, 5).compare(u"AM/PM"_s, Qt::CaseInsensitive) == 0) {
            const bool upper = pattern.at(i).isUpper();
            const QString s = time.hour() < 12 ? u"AM"_s : u"PM"_s;
            out += upper ? s : s.toLower();
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(u"A/P"_s, Qt::CaseInsensitive) == 0) {
            const bool upper = pattern.at(i).isUpper();
            const QString s = time.hour() < 12 ? u"A"_s : u"P"_s;
            out += upper ? s : s.toLower();
            i += 3;
            continue;
        }
        const qsizetype n = run(lower);
        if (lower == u'd') {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += two(date.day());
            else if (n == 3)
                out += c.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += date.toString(u"dd/MM/yyyy"_s);
            else
                out += QString::number(date.day()) + u' ' + c.monthName(date.month()) + u' '
                    + QString::number(date.year());
            i += n;
            afterHour = false;
        } else if (lower == u'm') {
            const bool minutes = afterHour && n <= 2;
            if (minutes)
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += two(date.month());
            else if (n == 3)
                out += c.monthName(date.month(), QLocale::ShortFormat);
            else
                out += c.monthName(date.month(), QLocale::LongFormat);
            i += n;
            afterHour = false;
        } else if (lower == u'y') {
            if (n >= 3)
                out += QString::number(date.year());
            else if (n == 2)
                out += two(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            i += n;
        } else if (lower == u'h') {
            out += n >= 2 ? two(time.hour()) : QString::number(time.hour());
            i += n;
            afterHour = true;
            continue;
        } else if (lower == u'n') {
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
            i += n;
            afterHour = false;
        } else if (lower == u's') {
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
            i += n;
            afterHour = false;
        } else if (lower == u'q') {
            out += QString::number((date.month() - 1) / 3 + 1);
            i += n;
        } else if (lower == u'w') {
            if (n >= 2)
                out += QString::number(date.weekNumber());
            else
                out += QString::number(date.dayOfWeek() % 7 + 1);
            i += n;
        } else if (lower == u't' && n >= 5) {
            out += time.toString(u"HH:mm:ss"_s);
            i += n;
        } else if (lower == u'c' && n == 1) {
            out += d.hasTime && d.hasDate ? d.value.toString(u"dd/MM/yyyy HH:mm:ss"_s)
                : d.hasDate               ? date.toString(u"dd/MM/yyyy"_s)
                                          : time.toString(u"HH:mm:ss"_s);
            i += 1;
        } else {
            out += ch;
            ++i;
            // separators between h and m keep the minute meaning (hh:mm)
            if (ch != u':' && ch != u' ' && ch != u'.')
                afterHour = false;
        }
    }
    return out;
}

bool hasNumberPlaceholders(const QString& pattern)
{
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && (c == u'0' || c == u'#'))
            return true;
    }
    return false;
}

bool hasDateLetters(const QString& pattern)
{
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i).toLower();
        if (pattern.at(i) == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && QStringView(u"dmyhnsqwtc").contains(c))
            return true;
    }
    return false;
}

void formatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
    const auto number = numberOf(argv[0]);
    const bool isText = sqlite3_value_type(argv[0]) == SQLITE_TEXT;
    const QString named = pattern.trimmed().toLower();

    // A number beyond the range of a double formats as nothing.
    if (number && !std::isfinite(*number) && !named.isEmpty() && named != u"general number"_s)
        return resultError(ctx, Overflow);
    // The date of the value; a day number outside the dates Access holds
    // fails with Overflow (and `overflow` tells so).
    bool overflow = false;
    auto asDate = [&]() -> std::optional<DateValue> {
        if (isText && !number)
            return parseDateText(textOf(argv[0]));
        if (number) {
            const auto d = dateFromSerial(*number);
            overflow = !d;
            return d;
        }
        return std::nullopt;
    };

    if (named.isEmpty() || named == u"general number"_s) {
        resultText(ctx, valueText(argv[0]));
        return;
    }
    struct Named
    {
        const char16_t* name;
        const char16_t* pattern;
        bool date;
    };
    static const Named namedFormats[] = {
        {u"fixed", u"0.00", false},          {u"standard", u"#,##0.00", false},
        {u"currency", u"#,##0.00", false},   {u"percent", u"0.00%", false},
        {u"short date", u"dd/mm/yyyy", true}, {u"medium date", u"dd-mmm-yy", true},
        {u"long date", u"d mmmm yyyy", true}, {u"short time", u"hh:nn", true},
        {u"medium time", u"hh:nn AM/PM", true}, {u"long time", u"hh:nn:ss", true},
    };
    for (const Named& f : namedFormats) {
        if (named == QStringView(f.name)) {
            if (f.date) {
                const auto d = asDate();
                if (!d)
                    return resultError(ctx, overflow ? Overflow : TypeMismatch);
                resultText(ctx, formatDate(*d, QString::fromUtf16(f.pattern)));
            } else {
                if (!number)
                    return resultError(ctx, TypeMismatch);
                resultFormattedNumber(ctx, *number, QString::fromUtf16(f.pattern));
            }
            return;
        }
    }
    if (named == u"general date"_s) {
        const auto d = asDate();
        if (!d)
            return resultError(ctx, overflow ? Overflow : TypeMismatch);
        resultText(ctx, formatDate(*d, u"c"_s));
        return;
    }
    if (named == u"scientific"_s) {
        if (!number)
            return resultError(ctx, TypeMismatch);
        resultText(ctx, QString::number(*number, 'E', 2));
        return;
    }
    if (named == u"yes/no"_s || named == u"true/false"_s || named == u"on/off"_s) {
        if (!number)
            return resultError(ctx, TypeMismatch);
        const QStringList words = pattern.trimmed().split(u'/');
        resultText(ctx, *number != 0 ? words.value(0) : words.value(1));
        return;
    }
    if (hasNumberPlaceholders(pattern)) {
        if (!number) {
            resultText(ctx, textOf(argv[0]));   // text stays text, as Format does
            return;
        }
        resultFormattedNumber(ctx, *number, pattern);
        return;
    }
    if (hasDateLetters(pattern)) {
        const auto d = asDate();
        if (overflow)
            return resultError(ctx, Overflow);
        if (!d) {
            resultText(ctx, valueText(argv[0]));
            return;
        }
        resultText(ctx, formatDate(*d, pattern));
        return;
    }
    resultText(ctx, valueText(argv[0]));
}

// --- text functions ----------------------------------------------------------

void ucaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toUpper());
}

void lcaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toLower());
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, valueText(argv[0]).size());
}

void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[1], &n))
        return;
    if (n < 0)
        return resultError(ctx, InvalidCall);
    resultText(ctx, valueText(argv[0]).left(n));
}

void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[1], &n))
        return;
    if (n < 0)
        return resultError(ctx, InvalidCall);
    resultText(ctx, valueText(argv[0]).right(n));
}

void midFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 start = 0;
    if (!wholeArg(ctx, argv[1], &start))
        return;
    qint64 length = -1;
    if (argc > 2 && !wholeArg(ctx, argv[2], &length))
        return;
    if (start < 1 || (argc > 2 && length < 0))
        return resultError(ctx, InvalidCall);
    const QString text = valueText(argv[0]);
    resultText(ctx, argc > 2 ? text.mid(start - 1, length) : text.mid(start - 1));
}

void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 start = 1;
    int first = 0;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (argc >= 3) {
        if (!wholeArg(ctx, argv[0], &start))
            return;
        first = 1;
        if (start < 1)
            return resultError(ctx, InvalidCall);
    }
    if (argc == 4 && !isNull(argv[3])) {
        qint64 compare = 1;
        if (!wholeArg(ctx, argv[3], &compare))
            return;
        cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }
    if (isNull(argv[first]) || isNull(argv[first + 1]))
        return sqlite3_result_null(ctx);
    const QString text = valueText(argv[first]);
    const QString sought = valueText(argv[first + 1]);
    if (start > text.size()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    if (sought.isEmpty()) {
        sqlite3_result_int64(ctx, start);
        return;
    }
    sqlite3_result_int64(ctx, text.indexOf(sought, start - 1, cs) + 1);
}

void spaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[0], &n))
        return;
    if (n < 0)
        return resultError(ctx, InvalidCall);
    if (n > lengthLimit(ctx))
        return resultError(ctx, OutOfStringSpace);
    resultText(ctx, QString(n, u' '));
}

void stringFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[0], &n))
        return;
    if (n < 0)
        return resultError(ctx, InvalidCall);
    QChar ch;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString s = textOf(argv[1]);
        if (s.isEmpty())
            return resultError(ctx, InvalidCall);
        ch = s.at(0);
    } else {
        qint64 code = 0;
        if (!wholeArg(ctx, argv[1], &code))
            return;
        ch = QChar(char16_t(code & 0xffff));
    }
    const qint64 bytesPerChar = ch.unicode() < 0x80 ? 1 : ch.unicode() < 0x800 ? 2 : 3;
    if (n > lengthLimit(ctx) / bytesPerChar)
        return resultError(ctx, OutOfStringSpace);
    resultText(ctx, QString(n, ch));
}

void strFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    QString text = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(argv[0]))
                                                                 : numberText(d);
    if (d >= 0)
        text.prepend(u' ');
    resultText(ctx, text);
}

// VBA Val: see the list above.
void valFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_value(ctx, argv[0]);
    default:
        break;
    }
    const QString text = textOf(argv[0]);
    QString number;
    qsizetype i = 0;
    auto skipBlanks = [&]() {
        while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n'
                                   || text.at(i) == u'\r'))
            ++i;
    };
    skipBlanks();
    // &H hex, &O octal
    if (i + 1 < text.size() && text.at(i) == u'&') {
        const QChar kind = text.at(i + 1).toUpper();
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
    if (!digits) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    if (!point && !exponent) {
        bool ok = false;
        const qint64 whole = number.toLongLong(&ok);
        if (ok) {
            sqlite3_result_int64(ctx, whole);
            return;
        }
    }
    const double value = QLocale::c().toDouble(number);
    if (!std::isfinite(value))
        return resultError(ctx, Overflow);
    sqlite3_result_double(ctx, value);
}

// --- conversions -------------------------------------------------------------

void wholeConversion(sqlite3_context* ctx, sqlite3_value* v, WholeKind kind)
{
    if (isNull(v))
        return sqlite3_result_null(ctx);
    WholeNumber whole;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        whole = ToWhole(qint64(sqlite3_value_int64(v)), kind);
        break;
    case SQLITE_FLOAT:
        whole = ToWhole(sqlite3_value_double(v), kind);
        break;
    case SQLITE_TEXT:
        whole = ToWhole(textOf(v), kind);
        break;
    default:
        whole.error = ConversionError::TypeMismatch;
        break;
    }
    switch (whole.error) {
    case ConversionError::None:
        return sqlite3_result_int64(ctx, whole.value);
    case ConversionError::Overflow:
        return resultError(ctx, Overflow);
    case ConversionError::TypeMismatch:
        break;
    }
    resultError(ctx, TypeMismatch);
}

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
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_double(ctx, d);
}

void csngFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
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
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (const auto boolean = BooleanFromText(textOf(argv[0])))
            return sqlite3_result_int64(ctx, *boolean);
    }
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_int64(ctx, d != 0 ? -1 : 0);
}

void ccurFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    // Currency: a 64-bit whole number of ten-thousandths.
    const double units = bankersRound(d * 10000.0);
    if (units < -9223372036854775808.0 || units >= 9223372036854775808.0)
        return resultError(ctx, Overflow);
    sqlite3_result_double(ctx, units / 10000.0);
}

void cstrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]));
}

void cdateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateValue d;
    if (dateArg(ctx, argv[0], &d))
        resultText(ctx, storedDateText(d));
}

void datevalueFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateValue d;
    if (dateArg(ctx, argv[0], &d))
        resultText(ctx, d.value.date().toString(u"yyyy-MM-dd"_s));
}

void nzFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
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
    const auto d = isNull(argv[0]) ? std::nullopt : numberOf(argv[0]);
    sqlite3_result_int64(ctx, d && std::isfinite(*d) ? -1 : 0);
}

void isdateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const bool ok = sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(textOf(argv[0])).has_value();
    sqlite3_result_int64(ctx, ok ? -1 : 0);
}

// --- numbers -----------------------------------------------------------------

template<double (*Op)(double)>
void wholePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(ctx, argv[0]);
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    const double r = Op(d);
    if (std::fabs(r) < 9.0e18)
        sqlite3_result_int64(ctx, qint64(r));
    else
        sqlite3_result_double(ctx, r);
}

double floorOf(double d)
{
    return std::floor(d);
}

double truncOf(double d)
{
    return std::trunc(d);
}

void sgnFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (numberArg(ctx, argv[0], &d))
        sqlite3_result_int64(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 digits = 0;
    if (argc > 1) {
        if (isNull(argv[1]))
            return sqlite3_result_null(ctx);
        if (!wholeArg(ctx, argv[1], &digits))
            return;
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
    sqlite3_result_double(ctx, bankersRound(scaled) / scale);
}

// --- dates -------------------------------------------------------------------

void dateNowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDate::currentDate().toString(u"yyyy-MM-dd"_s));
}

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

enum class DatePart { Year, Month, Day, Hour, Minute, Second };

template<DatePart Part>
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateValue d;
    if (!dateArg(ctx, argv[0], &d))
        return;
    const QDateTime& v = d.value;
    switch (Part) {
    case DatePart::Year:
        return sqlite3_result_int64(ctx, v.date().year());
    case DatePart::Month:
        return sqlite3_result_int64(ctx, v.date().month());
    case DatePart::Day:
        return sqlite3_result_int64(ctx, v.date().day());
    case DatePart::Hour:
        return sqlite3_result_int64(ctx, v.time().hour());
    case DatePart::Minute:
        return sqlite3_result_int64(ctx, v.time().minute());
    case DatePart::Second:
        return sqlite3_result_int64(ctx, v.time().second());
    }
}

void weekdayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateValue d;
    if (!dateArg(ctx, argv[0], &d))
        return;
    qint64 firstDay = 1;   // 1 Sunday, 2 Monday, ... 7 Saturday
    if (argc > 1 && !isNull(argv[1]) && !wholeArg(ctx, argv[1], &firstDay))
        return;
    if (firstDay == 0)
        firstDay = 1;
    if (firstDay < 1 || firstDay > 7)
        return resultError(ctx, InvalidCall);
    const int sundayBased = d.value.date().dayOfWeek() % 7 + 1;   // 1 = Sunday
    sqlite3_result_int64(ctx, (sundayBased - firstDay + 7) % 7 + 1);
}

void dateserialFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    for (int i = 0; i < 3; ++i) {
        if (isNull(argv[i]))
            return sqlite3_result_null(ctx);
    }
    // The arguments are Integers, as VBA's DateSerial takes them.
    qint64 y = 0, m = 0, d = 0;
    if (!wholeArg(ctx, argv[0], &y, IntegerMin, IntegerMax) || !wholeArg(ctx, argv[1], &m, IntegerMin, IntegerMax)
        || !wholeArg(ctx, argv[2], &d, IntegerMin, IntegerMax))
        return;
    if (y >= 0 && y < 100)
        y = expandYear(int(y), 2);
    const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(d - 1);
    if (!inDateRange(date))
        return resultError(ctx, InvalidCall);
    resultText(ctx, date.toString(u"yyyy-MM-dd"_s));
}

enum class Interval { Year, Quarter, Month, Day, Week, CalendarWeek, Hour, Minute, Second, Invalid };

Interval intervalOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"yyyy"_s)
        return Interval::Year;
    if (t == u"q"_s)
        return Interval::Quarter;
    if (t == u"m"_s)
        return Interval::Month;
    if (t == u"d"_s || t == u"y"_s)
        return Interval::Day;
    if (t == u"w"_s)
        return Interval::Week;
    if (t == u"ww"_s)
        return Interval::CalendarWeek;
    if (t == u"h"_s)
        return Interval::Hour;
    if (t == u"n"_s)
        return Interval::Minute;
    if (t == u"s"_s)
        return Interval::Second;
    return Interval::Invalid;
}

void dateaddFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const Interval interval = intervalOf(textOf(argv[0]));
    if (interval == Interval::Invalid)
        return resultError(ctx, InvalidCall);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[1], &n))
        return;
    DateValue d;
    if (!dateArg(ctx, argv[2], &d))
        return;
    // More intervals than lie between the first and the last date Access
    // holds can only end outside them; refused before the sum is made.
    constexpr qint64 Years = 9999 - 100 + 1;
    constexpr qint64 Days = 3615899;   // from 0100-01-01 to 9999-12-31
    qint64 span = 0;
    switch (interval) {
    case Interval::Year:
        span = Years;
        break;
    case Interval::Quarter:
        span = Years * 4;
        break;
    case Interval::Month:
        span = Years * 12;
        break;
    case Interval::Day:
        span = Days;
        break;
    case Interval::Week:
    case Interval::CalendarWeek:
        span = Days / 7 + 1;
        break;
    case Interval::Hour:
        span = (Days + 1) * 24;
        break;
    case Interval::Minute:
    case Interval::Second:
    case Interval::Invalid:
        span = LongMax;   // a Long of minutes or seconds stays within Qt's dates
        break;
    }
    if (n > span || n < -span)
        return resultError(ctx, InvalidCall);
    QDateTime& v = d.value;
    switch (interval) {
    case Interval::Year:
        v = v.addYears(int(n));
        break;
    case Interval::Quarter:
        v = v.addMonths(int(n * 3));
        break;
    case Interval::Month:
        v = v.addMonths(int(n));
        break;
    case Interval::Day:
        v = v.addDays(n);
        break;
    case Interval::Week:
    case Interval::CalendarWeek:
        v = v.addDays(n * 7);
        break;
    case Interval::Hour:
        v = v.addSecs(n * 3600);
        d.hasTime = true;
        break;
    case Interval::Minute:
        v = v.addSecs(n * 60);
        d.hasTime = true;
        break;
    case Interval::Second:
        v = v.addSecs(n);
        d.hasTime = true;
        break;
    case Interval::Invalid:
        break;
    }
    if (!inDateRange(v.date()))
        return resultError(ctx, InvalidCall);
    if (d.hasTime && v.time() == QTime(0, 0) && interval >= Interval::Hour && d.hasDate)
        d.hasTime = true;
    d.hasDate = d.hasDate || v.date() != DayZero;
    resultText(ctx, storedDateText(d));
}

void datediffFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const Interval interval = intervalOf(textOf(argv[0]));
    if (interval == Interval::Invalid)
        return resultError(ctx, InvalidCall);
    DateValue a, b;
    if (!dateArg(ctx, argv[1], &a) || !dateArg(ctx, argv[2], &b))
        return;
    const QDate da = a.value.date(), db = b.value.date();
    const qint64 days = da.daysTo(db);
    const qint64 secsA = DayZero.daysTo(da) * 86400 + a.value.time().msecsSinceStartOfDay() / 1000;
    const qint64 secsB = DayZero.daysTo(db) * 86400 + b.value.time().msecsSinceStartOfDay() / 1000;
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    qint64 result = 0;
    switch (interval) {
    case Interval::Year:
        result = db.year() - da.year();
        break;
    case Interval::Quarter:
        result = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
        break;
    case Interval::Month:
        result = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
        break;
    case Interval::Day:
        result = days;
        break;
    case Interval::Week:
        result = days / 7;
        break;
    case Interval::CalendarWeek: {
        // Sundays crossed: weeks counted from the Sunday on or before each date
        const qint64 ea = DayZero.daysTo(da) - da.dayOfWeek() % 7;
        const qint64 eb = DayZero.daysTo(db) - db.dayOfWeek() % 7;
        result = floorDiv(eb - ea, 7);
        break;
    }
    case Interval::Hour:
        result = floorDiv(secsB, 3600) - floorDiv(secsA, 3600);
        break;
    case Interval::Minute:
        result = floorDiv(secsB, 60) - floorDiv(secsA, 60);
        break;
    case Interval::Second:
        result = secsB - secsA;
        break;
    case Interval::Invalid:
        break;
    }
    sqlite3_result_int64(ctx, result);
}

// --- LIKE --------------------------------------------------------------------

// '%' any run, '_' one character, `escape` makes the next character literal.
// Both texts arrive case-folded.
bool likeMatch(QStringView pattern, QStringView text, QChar escape, bool hasEscape)
{
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = -1;
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar pc = pattern.at(p);
            if (hasEscape && pc == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == u'_' || pc == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == u'%')
        ++p;
    return p == pattern.size();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]) is what "text LIKE pattern" calls
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    QChar escape;
    bool hasEscape = false;
    if (argc == 3) {
        if (isNull(argv[2]))
            return sqlite3_result_null(ctx);
        const QString e = textOf(argv[2]);
        if (e.size() != 1)
            return resultError(ctx, "ESCAPE expression must be a single character");
        escape = e.at(0).toCaseFolded();
        hasEscape = true;
    }
    const QString pattern = valueText(argv[0]).toCaseFolded();
    const QString text = valueText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape, hasEscape) ? 1 : 0);
}

// --- aggregates --------------------------------------------------------------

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
    if (state->seen && !Last)
        return;
    sqlite3_value_free(state->value);
    state->value = sqlite3_value_dup(argv[0]);
    state->seen = true;
}

void pickFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

struct SpreadState
{
    qint64 count;
    double mean;
    double m2;
};

void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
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
    s->m2 += delta * (*d - s->mean);
}

template<bool Sample, bool Root>
void spreadFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(ctx, 0));
    const qint64 n = s ? s->count : 0;
    if (n < (Sample ? 2 : 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double variance = s->m2 / double(Sample ? n - 1 : n);
    sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

// --- registration ------------------------------------------------------------

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

struct ScalarEntry
{
    const char* name;
    int argc;
    ScalarFn fn;
};

} // namespace

int registerAccessFunctions(sqlite3* handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    static const ScalarEntry scalars[] = {
        {"UCASE", 1, ucaseFunction},
        {"UPPER", 1, ucaseFunction},
        {"LCASE", 1, lcaseFunction},
        {"LOWER", 1, lcaseFunction},
        {"LEN", 1, lenFunction},
        {"LEFT", 2, leftFunction},
        {"LEFT$", 2, leftFunction},
        {"RIGHT", 2, rightFunction},
        {"RIGHT$", 2, rightFunction},
        {"MID", 2, midFunction},
        {"MID", 3, midFunction},
        {"MID$", 2, midFunction},
        {"MID$", 3, midFunction},
        {"INSTR", 2, instrFunction},
        {"INSTR", 3, instrFunction},
        {"INSTR", 4, instrFunction},
        {"SPACE", 1, spaceFunction},
        {"STRING", 2, stringFunction},
        {"STR", 1, strFunction},
        {"VAL", 1, valFunction},
        {"CINT", 1, cintFunction},
        {"CLNG", 1, clngFunction},
        {"CBYTE", 1, cbyteFunction},
        {"CDBL", 1, cdblFunction},
        {"CSNG", 1, csngFunction},
        {"CCUR", 1, ccurFunction},
        {"CBOOL", 1, cboolFunction},
        {"CSTR", 1, cstrFunction},
        {"CDATE", 1, cdateFunction},
        {"DATEVALUE", 1, datevalueFunction},
        {"NZ", 1, nzFunction},
        {"NZ", 2, nzFunction},
        {"ISNULL", 1, isnullFunction},
        {"ISNUMERIC", 1, isnumericFunction},
        {"ISDATE", 1, isdateFunction},
        {"INT", 1, wholePartFunction<floorOf>},
        {"FIX", 1, wholePartFunction<truncOf>},
        {"SGN", 1, sgnFunction},
        {"ROUND", 1, roundFunction},
        {"ROUND", 2, roundFunction},
        {"YEAR", 1, datePartFunction<DatePart::Year>},
        {"MONTH", 1, datePartFunction<DatePart::Month>},
        {"DAY", 1, datePartFunction<DatePart::Day>},
        {"HOUR", 1, datePartFunction<DatePart::Hour>},
        {"MINUTE", 1, datePartFunction<DatePart::Minute>},
        {"SECOND", 1, datePartFunction<DatePart::Second>},
        {"WEEKDAY", 1, weekdayFunction},
        {"WEEKDAY", 2, weekdayFunction},
        {"DATESERIAL", 3, dateserialFunction},
        {"DATEADD", 3, dateaddFunction},
        {"DATEDIFF", 3, datediffFunction},
        {"FORMAT", 1, formatFunction},
        {"FORMAT", 2, formatFunction},
        {"LIKE", 2, likeFunction},
        {"LIKE", 3, likeFunction},
    };
    for (const ScalarEntry& e : scalars) {
        const int rc = sqlite3_create_function_v2(handle, e.name, e.argc, flags, nullptr, e.fn, nullptr, nullptr,
                                                  nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // Not deterministic: the clock.
    for (const char* name : {"DATE", "NOW"}) {
        const int rc = sqlite3_create_function_v2(handle, name, 0, SQLITE_UTF8, nullptr,
                                                  name[0] == 'D' ? dateNowFunction : nowFunction, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    struct AggregateEntry
    {
        const char* name;
        void (*step)(sqlite3_context*, int, sqlite3_value**);
        void (*final)(sqlite3_context*);
    };
    static const AggregateEntry aggregates[] = {
        {"FIRST", pickStep<false>, pickFinal},
        {"LAST", pickStep<true>, pickFinal},
        {"STDEV", spreadStep, spreadFinal<true, true>},
        {"STDEVP", spreadStep, spreadFinal<false, true>},
        {"VAR", spreadStep, spreadFinal<true, false>},
        {"VARP", spreadStep, spreadFinal<false, false>},
    };
    for (const AggregateEntry& e : aggregates) {
        const int rc = sqlite3_create_function_v2(handle, e.name, 1, SQLITE_UTF8, nullptr, nullptr, e.step,
                                                  e.final, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace db::detail
