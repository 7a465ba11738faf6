// FORMAT: numbers and dates written by a pattern, named or spelled out.
#include "platform/db/AccessFunctionsSupport.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace db::detail::access {

namespace {

// The digits of |d| rounded half away from zero at `decimals` decimals, taken
// from its 15-significant-digit decimal form: integer and fraction digits.
void roundedDigits(double d, int decimals, QString* integerDigits, QString* fractionDigits)
{
    // The sign is dropped, and the callers add it. The "%.14e" form has 15 significant digits. For
    // 2.675 at 2 decimals, the mantissa is "267500000000000" with exponent 0, so keep = 3. The '5'
    // at index 3 rounds "267" up to "268", giving integer "2" and fraction "68".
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
    int pointPos = exponent + 1; // digits before the decimal point
    int keep = pointPos + decimals;
    QString digits = mantissa;
    // keep < 0 means the value lies below every kept place, so all digits become zeros. When keep
    // is 0, the first digit decides alone. For 0.006 at 2 decimals, pointPos is -2 and '6' rounds
    // up, so an empty string gains a "1" with pointPos -1, giving fraction "01".
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = int(digits.size()) - 1;
            // The carry runs through trailing nines. For 9.995 at 2 decimals, "999" becomes "000"
            // and gains a leading "1", so pointPos grows to 2 and the result is "10" and "00".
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
    // A value below 1 gets zeros between the point and its first significant digit.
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
    // A zero integer part becomes empty here, and formatNumberSection pads it back to its '0'
    // placeholders.
    while (lead < integerDigits->size() && integerDigits->at(lead) == u'0')
        ++lead;
    integerDigits->remove(0, lead);
}

// Calls `visit(i)` for each character of the pattern that is not literal text: outside "..."
// and not after a backslash. Stops at the first call that returns true, and then returns true.
template<typename Visit>
bool forEachCode(const QString& pattern, Visit visit)
{
    // The quote characters themselves are never visited, and a backslash skips the character after
    // it.
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && visit(i))
            return true;
    }
    return false;
}

// The pattern is split on ';' outside quotes. An escaped "\;" stays inside its section, and quote
// marks are kept for later. There is always at least one section, so an empty pattern gives one
// empty section.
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
    bool percent = false;
    // The core runs from the first to the last '0' or '#' outside literals. A '%' anywhere outside
    // literals scales the value by 100.
    forEachCode(section, [&](qsizetype i) {
        const QChar c = section.at(i);
        if (c == u'0' || c == u'#') {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == u'%') {
            percent = true;
        }
        return false;
    });
    // Quote marks and backslashes are removed from the text around the core, and the characters
    // they protect are kept.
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
    // A section without placeholders is printed as its literal text alone, as in the zero section
    // of "0;-0;\"nil\"".
    if (first < 0)
        return literal(section);
    // a decimal point directly before the first placeholder belongs to the core
    if (first > 0 && section.at(first - 1) == u'.')
        --first;
    // In ".##" the first placeholder is at 1 and the point at 0, so the core starts at the point
    // and the integer pattern is empty.
    const QString core = section.mid(first, last - first + 1);
    const qsizetype point = core.indexOf(u'.');
    const QString intPattern = point >= 0 ? core.left(point) : core;
    const QString fracPattern = point >= 0 ? core.mid(point + 1) : QString();
    // A ',' anywhere in the integer pattern turns on grouping by three, and its position does not
    // matter.
    const bool thousands = intPattern.contains(u',');
    const int minInt = int(intPattern.count(u'0'));
    const int requiredFrac = int(fracPattern.count(u'0'));
    const int totalFrac = requiredFrac + int(fracPattern.count(u'#'));

    QString intDigits, fracDigits;
    roundedDigits(value, totalFrac, &intDigits, &fracDigits);
    // Trailing zeros are dropped only from the optional '#' places. With "0.0#", 1.50 gives "50"
    // and is trimmed to "5", printing "1.5".
    while (fracDigits.size() > requiredFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    if (thousands) {
        // Commas are inserted from the right: "1234567" becomes "1,234,567".
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, u',');
    }
    QString number = intDigits;
    if (point >= 0)
        number += u'.' + fracDigits; // Format(7, "0.##") is "7.", as in Access
    return literal(section.left(first)) + number + literal(section.mid(last + 1));
}

// The sections are positive;negative;zero. The zero and negative sections are used only when
// present and not empty. The negative section gets the magnitude and no added sign, so -5 with
// "0;(0)" gives "(5)".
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
    // Only the first-section path adds '-'. -0.001 with "0.00" prints "0.00" because no non-zero
    // digit remains.
    return value < 0 && !allZero ? u'-' + text : text;
}

void resultFormattedNumber(sqlite3_context* ctx, double value, const QString& pattern)
{
    const std::optional<QString> text = formatNumber(value, pattern);
    // The only failure is a non-finite value, which includes a value pushed past the double range
    // by '%'.
    if (!text)
        return resultError(ctx, Overflow);
    resultText(ctx, *text);
}

// The pattern is read left to right, and letters are matched without regard to case in runs of the
// same letter. Day and month names come from the C locale, so they are always English. `afterHour`
// decides whether the next m or mm means minutes.
QString formatDate(const DateValue& d, const QString& pattern)
{
    const QLocale c = QLocale::c();
    const QDate date = d.value.date();
    const QTime time = d.value.time();
    QString out;
    bool afterHour = false; // the next m/mm means minutes
    qsizetype i = 0;
    // Counts how many times `ch` repeats from position i, ignoring case; "MMm" counts 3.
    auto run = [&](QChar ch) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == ch)
            ++n;
        return n;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    // AM/PM and A/P: the half of the day, in the case of the marker's first letter
    auto halfOfDay = [&](QStringView marker, const QString& am, const QString& pm) {
        if (pattern.mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) != 0)
            return false;
        const QString s = time.hour() < 12 ? am : pm;
        out += pattern.at(i).isUpper() ? s : s.toLower();
        i += marker.size();
        return true;
    };
    while (i < pattern.size()) {
        const QChar ch = pattern.at(i);
        const QChar lower = ch.toLower();
        if (ch == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            // A quote with no closing quote copies the rest of the pattern.
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (ch == u'\\' && i + 1 < pattern.size()) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (halfOfDay(u"AM/PM", u"AM"_s, u"PM"_s) || halfOfDay(u"A/P", u"A"_s, u"P"_s))
            continue;
        const qsizetype n = run(lower);
        // d is the day, dd the two-digit day, ddd and dddd the short and long day name, and ddddd
        // dd/MM/yyyy. Six or more give e.g. "5 March 2024".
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
            // m and mm after an h run mean minutes, even across ':', ' ' or '.', so "hh:mm" gives
            // the time while "mm/dd" gives the month. mmm and longer always mean the month.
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
            // yyy or longer gives the full year, yy two digits, and a single y the day of the year
            // from 1 to 366.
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
            // ww is Qt's ISO week number; w is the weekday with Sunday as 1.
            if (n >= 2)
                out += QString::number(date.weekNumber());
            else
                out += QString::number(date.dayOfWeek() % 7 + 1);
            i += n;
        } else if (lower == u't' && n >= 5) {
            out += time.toString(u"HH:mm:ss"_s);
            i += n;
        } else if (lower == u'c' && n == 1) {
            // The general form depends on what the value holds: date and time, the date alone, or
            // the time alone.
            out += d.hasTime && d.hasDate ? d.value.toString(u"dd/MM/yyyy HH:mm:ss"_s)
                : d.hasDate               ? date.toString(u"dd/MM/yyyy"_s)
                                          : time.toString(u"HH:mm:ss"_s);
            i += 1;
        } else {
            // Any other character is copied as it is.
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
    return forEachCode(pattern, [&](qsizetype i) { return pattern.at(i) == u'0' || pattern.at(i) == u'#'; });
}

bool hasDateLetters(const QString& pattern)
{
    return forEachCode(pattern,
                       [&](qsizetype i) { return QStringView(u"dmyhnsqwtc").contains(pattern.at(i).toLower()); });
}

} // namespace

void formatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A missing or Null pattern is empty, and it writes the value as its text, as "general number"
    // does.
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
    // Text that numberOf reads as a number is taken as a day serial, not parsed as a date.
    // `overflow` is set only when a number falls outside the serial range.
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
        {u"fixed", u"0.00", false},
        {u"standard", u"#,##0.00", false},
        {u"currency", u"#,##0.00", false},
        {u"percent", u"0.00%", false},
        {u"short date", u"dd/mm/yyyy", true},
        {u"medium date", u"dd-mmm-yy", true},
        {u"long date", u"d mmmm yyyy", true},
        {u"short time", u"hh:nn", true},
        {u"medium time", u"hh:nn AM/PM", true},
        {u"long time", u"hh:nn:ss", true},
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
        // Qt's 'E' form with two decimals, so 1234.5 gives "1.23E+03".
        resultText(ctx, QString::number(*number, 'E', 2));
        return;
    }
    if (named == u"yes/no"_s || named == u"true/false"_s || named == u"on/off"_s) {
        if (!number)
            return resultError(ctx, TypeMismatch);
        // The words come from the caller's own pattern, keeping its case. "Yes/No" gives "Yes" for
        // any non-zero number and "No" for zero.
        const QStringList words = pattern.trimmed().split(u'/');
        resultText(ctx, *number != 0 ? words.value(0) : words.value(1));
        return;
    }
    // Placeholders are checked before date letters, so a pattern with both formats as a number.
    if (hasNumberPlaceholders(pattern)) {
        if (!number) {
            resultText(ctx, textOf(argv[0])); // text stays text, as Format does
            return;
        }
        resultFormattedNumber(ctx, *number, pattern);
        return;
    }
    if (hasDateLetters(pattern)) {
        const auto d = asDate();
        // An out-of-range serial fails, but text that is not a date comes back unchanged.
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

} // namespace db::detail::access
