// The date and time functions: reading dates, the clock, the parts of a date,
// DATESERIAL, DATEADD and DATEDIFF.
#include "platform/db/AccessFunctionsSupport.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace db::detail::access {

// --- reading dates -----------------------------------------------------------

bool inDateRange(const QDate& date)
{
    // Qt accepts years outside the range Access holds, including negative years, so the year
    // bounds are checked along with validity.
    return date.isValid() && date.year() >= 100 && date.year() <= 9999;
}

// Two-digit years fall in a window: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
// `digits` is the length of the year text, so "05" gives 2005, while "0005" stays year 5 and then
// fails the range check.
int expandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

namespace {

// The dates Access holds, as day numbers from DayZero: 100-01-01 to 9999-12-31.
constexpr double FirstDaySerial = -657434;
constexpr double LastDaySerial = 2958465;

// Accepts "h:m" or "h:m:s" with an optional AM or PM suffix in any case, and seconds may carry a
// fraction. "1:05:07.5 pm" gives 13:05:07.500 and "12:30 AM" gives 00:30. An hour over 23 or a
// minute over 59 fails through QTime's validity check.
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
    // The fraction is rounded to milliseconds and wrapped without a carry. For s = 59.9996, 999.6
    // rounds to 1000 and wraps to 0, so the result is 59.000.
    const QTime t(h, m, int(s), int(std::lround((s - std::floor(s)) * 1000)) % 1000);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The separators are tried in order, and the first one that splits the text into exactly three
// parts decides the result. A non-numeric part fails at once rather than trying the next
// separator. A four-character first part means year first. Otherwise the order is day first, with
// a swap when the middle part cannot be a month: "12/25/2023" gives 25 December.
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
        if (parts[0].size() == 4) { // year first
            const QDate d(a, b, c);
            return inDateRange(d) ? std::optional<QDate>(d) : std::nullopt;
        }
        // day first; swap when the month cannot be one and the day can
        if (b > 12 && a <= 12)
            std::swap(a, b);
        // The year text's own length picks the expansion, so "1/2/99" is 1 February 1999.
        const QDate d(expandYear(c, int(parts[2].size())), b, a);
        return inDateRange(d) ? std::optional<QDate>(d) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Text with no '-' or '/' and without exactly two dots is read as a time of day alone. It lands on
// DayZero with only hasTime set, so "14:30" is DayZero at 14:30, while "1.2.2023" takes the date
// path.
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
    // The first space or 'T' divides the date from the time, so "2023-05-01T08:00" gives the date
    // "2023-05-01" and the time "08:00".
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

// The whole part counts days from DayZero and the fraction is the time of day, rounded to
// milliseconds. Because of the floor, -1.25 is day -2 at 18:00. The date is checked again after
// the milliseconds are added, because a fraction that rounds to a full day moves to the next day,
// which can pass 9999-12-31.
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

// A number is a day serial, and one out of range gives Overflow. Text that fails to parse, and any
// other storage type, gives TypeMismatch. On false the error is already set, so callers only
// return.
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
    case SQLITE_TEXT: d = parseDateText(textOf(v)); break;
    default: break;
    }
    if (!d) {
        resultError(ctx, TypeMismatch);
        return false;
    }
    *out = *d;
    return true;
}

// A time-only value is written on DayZero with its time, a value with a time gets date and time,
// and a date-only value gets just "yyyy-MM-dd".
QString storedDateText(const DateValue& d)
{
    if (d.hasTime || !d.hasDate) {
        if (!d.hasDate)
            return QDateTime(DayZero, d.value.time()).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        return d.value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    return d.value.date().toString(u"yyyy-MM-dd"_s);
}

// --- the functions -----------------------------------------------------------

int datePartOf(const QDateTime& v, DatePart part)
{
    // The integer value of DatePart indexes this array, so values 0 to 5 must mean year, month,
    // day, hour, minute and second in that order.
    const QDate date = v.date();
    const QTime time = v.time();
    const int parts[] = {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    return parts[int(part)];
}

void dateNowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDate::currentDate().toString(u"yyyy-MM-dd"_s));
}

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

void weekdayFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    DateValue d;
    if (!dateArg(ctx, argv[0], &d))
        return;
    // Without a second argument, or with a Null one, Sunday is the first day.
    qint64 firstDay = 1; // 1 Sunday, 2 Monday, ... 7 Saturday
    if (argc > 1 && !isNull(argv[1]) && !wholeArg(ctx, argv[1], &firstDay))
        return;
    if (firstDay == 0)
        firstDay = 1;
    if (firstDay < 1 || firstDay > 7)
        return resultError(ctx, InvalidCall);
    // Qt numbers Monday 1 through Sunday 7, and `% 7 + 1` turns that into Sunday 1 through
    // Saturday 7. For a Wednesday (4) with Monday first (2), (4 - 2 + 7) % 7 + 1 = 3.
    const int sundayBased = d.value.date().dayOfWeek() % 7 + 1; // 1 = Sunday
    sqlite3_result_int64(ctx, (sundayBased - firstDay + 7) % 7 + 1);
}

void dateserialFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The arguments are Integers, as VBA's DateSerial takes them.
    qint64 y = 0, m = 0, d = 0;
    if (!wholeArg(ctx, argv[0], &y, IntegerMin, IntegerMax) || !wholeArg(ctx, argv[1], &m, IntegerMin, IntegerMax)
        || !wholeArg(ctx, argv[2], &d, IntegerMin, IntegerMax))
        return;
    // A year from 0 to 99 takes the two-digit window, so DATESERIAL(23, 1, 1) is 2023-01-01.
    if (y >= 0 && y < 100)
        y = expandYear(int(y), 2);
    // The months and days are added to 1 January, so values out of range roll over.
    // DATESERIAL(2023, 14, 0) goes to 2024-02-01 and then back one day to 2024-01-31.
    const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(d - 1);
    if (!inDateRange(date))
        return resultError(ctx, InvalidCall);
    resultText(ctx, date.toString(u"yyyy-MM-dd"_s));
}

namespace {

// DATEADD relies on this order: every interval from Hour on marks its result as having a time.
enum class Interval { Year, Quarter, Month, Day, Week, CalendarWeek, Hour, Minute, Second };

// The intervals DATEADD and DATEDIFF take: their names, how many of each lie
// between the first and the last date Access holds (more can only end outside
// them) and a date moved by n of them.
struct IntervalRule
{
    const char16_t* name;
    Interval interval;
    qint64 span;
    QDateTime (*add)(const QDateTime& v, qint64 n);
};

constexpr qint64 SpanYears = 9999 - 100 + 1;
constexpr qint64 SpanDays = 3615899; // from 0100-01-01 to 9999-12-31

// "d" and "y" both move by days, and "w" and "ww" both move by weeks; they differ only in
// DATEDIFF.
const IntervalRule intervalRules[] = {
    {u"yyyy", Interval::Year, SpanYears, [](const QDateTime& v, qint64 n) { return v.addYears(int(n)); }},
    {u"q", Interval::Quarter, SpanYears * 4, [](const QDateTime& v, qint64 n) { return v.addMonths(int(n * 3)); }},
    {u"m", Interval::Month, SpanYears * 12, [](const QDateTime& v, qint64 n) { return v.addMonths(int(n)); }},
    {u"d", Interval::Day, SpanDays, [](const QDateTime& v, qint64 n) { return v.addDays(n); }},
    {u"y", Interval::Day, SpanDays, [](const QDateTime& v, qint64 n) { return v.addDays(n); }},
    {u"w", Interval::Week, SpanDays / 7 + 1, [](const QDateTime& v, qint64 n) { return v.addDays(n * 7); }},
    {u"ww", Interval::CalendarWeek, SpanDays / 7 + 1, [](const QDateTime& v, qint64 n) { return v.addDays(n * 7); }},
    {u"h", Interval::Hour, (SpanDays + 1) * 24, [](const QDateTime& v, qint64 n) { return v.addSecs(n * 3600); }},
    // a Long of minutes or seconds stays within Qt's dates
    {u"n", Interval::Minute, LongMax, [](const QDateTime& v, qint64 n) { return v.addSecs(n * 60); }},
    {u"s", Interval::Second, LongMax, [](const QDateTime& v, qint64 n) { return v.addSecs(n); }},
};

// Matching ignores case and surrounding blanks. An unknown name returns nullptr, which callers
// report as InvalidCall.
const IntervalRule* intervalOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    for (const IntervalRule& rule : intervalRules) {
        if (t == QStringView(rule.name))
            return &rule;
    }
    return nullptr;
}

} // namespace

// The arguments are read in order: interval, count, date. The span check comes before `add`, so
// the products n*3600 and n*3 and the int casts stay within range.
void dateaddFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const IntervalRule* rule = intervalOf(textOf(argv[0]));
    if (!rule)
        return resultError(ctx, InvalidCall);
    qint64 n = 0;
    if (!wholeArg(ctx, argv[1], &n))
        return;
    DateValue d;
    if (!dateArg(ctx, argv[2], &d))
        return;
    // refused before the sum is made
    if (n > rule->span || n < -rule->span)
        return resultError(ctx, InvalidCall);
    d.value = rule->add(d.value, n);
    if (!inDateRange(d.value.date()))
        return resultError(ctx, InvalidCall);
    d.hasTime = d.hasTime || rule->interval >= Interval::Hour;
    // A time-only value moved off DayZero gains a date. DATEADD("d", 1, "10:00") gives the day
    // after DayZero at 10:00 with both parts set.
    d.hasDate = d.hasDate || d.value.date() != DayZero;
    resultText(ctx, storedDateText(d));
}

// Years, quarters, months, hours and minutes count the boundaries crossed, not whole intervals, so
// "yyyy" from 2023-12-31 to 2024-01-01 is 1. "d" compares dates only and ignores the times. "w"
// divides the days with C++ truncation, so -8 days gives -1.
void datediffFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const IntervalRule* rule = intervalOf(textOf(argv[0]));
    if (!rule)
        return resultError(ctx, InvalidCall);
    const Interval interval = rule->interval;
    DateValue a, b;
    if (!dateArg(ctx, argv[1], &a) || !dateArg(ctx, argv[2], &b))
        return;
    const QDate da = a.value.date(), db = b.value.date();
    const qint64 days = da.daysTo(db);
    // Seconds count from DayZero, and milliseconds are dropped by the integer division.
    const qint64 secsA = DayZero.daysTo(da) * 86400 + a.value.time().msecsSinceStartOfDay() / 1000;
    const qint64 secsB = DayZero.daysTo(db) * 86400 + b.value.time().msecsSinceStartOfDay() / 1000;
    // Rounds toward negative infinity for a positive y, so floorDiv(-1, 3600) is -1. A time before
    // DayZero therefore falls into the hour that holds it.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    qint64 result = 0;
    switch (interval) {
    case Interval::Year: result = db.year() - da.year(); break;
    case Interval::Quarter:
        result = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
        break;
    case Interval::Month: result = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month()); break;
    case Interval::Day: result = days; break;
    case Interval::Week: result = days / 7; break;
    case Interval::CalendarWeek: {
        // Sundays crossed: weeks counted from the Sunday on or before each date
        const qint64 ea = DayZero.daysTo(da) - da.dayOfWeek() % 7;
        const qint64 eb = DayZero.daysTo(db) - db.dayOfWeek() % 7;
        result = floorDiv(eb - ea, 7);
        break;
    }
    case Interval::Hour: result = floorDiv(secsB, 3600) - floorDiv(secsA, 3600); break;
    case Interval::Minute: result = floorDiv(secsB, 60) - floorDiv(secsA, 60); break;
    case Interval::Second: result = secsB - secsA; break;
    }
    sqlite3_result_int64(ctx, result);
}

} // namespace db::detail::access
