/*
 * Works out whether a cell's number format shows a plain number, a date, a time or a date-time,
 * and turns the number into a SheetCell of that kind. BuiltInFormatShape answers for formats known
 * only by index. FormatShape scans a format string's first section one character at a time,
 * passing over quoted, escaped and bracketed text. NumberCell splits a day count into whole days
 * and seconds and builds the date from the chosen epoch.
 */
#include "platform/sheet/NumberFormat.h"

#include <cmath>

namespace sheet {

NumberShape BuiltInFormatShape(int index)
{
    // Indexes not listed here, custom ones from 164 on among them, are Number.
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || index == 36 || (index >= 50 && index <= 58))
        return NumberShape::Date;
    if ((index >= 18 && index <= 21) || (index >= 32 && index <= 35) || (index >= 45 && index <= 47))
        return NumberShape::Time;
    if (index == 22)
        return NumberShape::DateTime;
    return NumberShape::Number;
}

NumberShape FormatShape(QStringView format)
{
    bool date = false;
    bool time = false;
    bool month = false; // "m" is a month, or minutes next to hours or seconds
    const qsizetype n = format.size();
    const auto startsHere
        = [&](qsizetype at, QStringView word) { return format.mid(at).startsWith(word, Qt::CaseInsensitive); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c == u';')
            break; // the first section shows the numbers that matter
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown, padded or repeated as it is
            continue;
        }
        if (c == u'[') {
            const qsizetype end = format.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // [h], [mm], [ss]: elapsed time; anything else a colour, condition or locale
            const QStringView inside = format.mid(i + 1, end - i - 1);
            // Elapsed only when every character inside is the same letter, h, m or s, in either
            // case: [hh] and [MM] count, but [hm], [h1] and an empty [] do not.
            bool elapsed = !inside.isEmpty();
            for (const QChar k : inside)
                elapsed
                    = elapsed && inside.front().toLower() == k.toLower() && QStringView(u"hms").contains(k.toLower());
            time = time || elapsed;
            i = end;
            continue;
        }
        // Passed over whole because its g and e would otherwise count as date letters; the loop's
        // ++i then steps past its seventh character.
        if (startsHere(i, u"general")) {
            i += 6;
            continue;
        }
        // Taken whole so that the m of am/pm is not read as a month.
        if (startsHere(i, u"am/pm") || startsHere(i, u"a/p")) {
            time = true;
            i += startsHere(i, u"am/pm") ? 4 : 2;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'e':
            // In 0.00E+00 the e before a sign is an exponent and its sign is skipped; an e before
            // anything else counts as a date letter.
            if (i + 1 < n && (format.at(i + 1) == u'+' || format.at(i + 1) == u'-'))
                ++i; // a scientific number's exponent
            else
                date = true; // the year of an era
            break;
        case u'y':
        case u'd':
        case u'g': date = true; break;
        case u'm': month = true; break;
        case u'h':
        case u's': time = true; break;
        case u'b':
            if (i + 1 < n && (format.at(i + 1) == u'1' || format.at(i + 1) == u'2'))
                ++i; // the calendar a date is shown in
            break;
        default: break;
        }
    }
    // An m counts as a month only without h or s: mm:ss is a Time, mmm yyyy a Date, d/m/yy h:mm a
    // DateTime.
    date = date || (month && !time);
    if (date && time)
        return NumberShape::DateTime;
    if (date)
        return NumberShape::Date;
    if (time)
        return NumberShape::Time;
    return NumberShape::Number;
}

SheetCell NumberCell(double value, NumberShape shape, bool from1904)
{
    constexpr double kLastDay1900 = 2958465; // 31 December 9999
    // The same last day, counted from the 1904 epoch.
    const double lastDay = from1904 ? kLastDay1900 - 1462 : kLastDay1900;
    // Negative, NaN, infinite and later-than-last-day values stay numbers, as does every value in
    // the Number shape.
    if (shape == NumberShape::Number || !std::isfinite(value) || value < 0 || value >= lastDay + 1)
        return SheetCell::fromNumber(value);
    // Rounding comes before the split, so 0.9999999 becomes 86400 seconds: day 1 at 00:00:00, not
    // a time just short of midnight.
    const auto seconds = qint64(std::llround(value * 86400.0));
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    QDate date;
    // From 1900, day 1 gives 1 January 1900 and 61.5 gives 1 March 1900 at 12:00:00; days below 61
    // count from one day later.
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61) // after the 29 February 1900 that Excel counts and the calendar does not
        date = QDate(1899, 12, 30).addDays(days);
    else
        date = QDate(1899, 12, 31).addDays(days);
    if (shape == NumberShape::Time)
        return SheetCell::fromTime(time);
    // A value just under lastDay + 1 can round into year 10000, and then it stays a number.
    if (!date.isValid() || date.year() > 9999)
        return SheetCell::fromNumber(value);
    return shape == NumberShape::Date ? SheetCell::fromDate(date) : SheetCell::fromDateTime(date, time);
}

} // namespace sheet
