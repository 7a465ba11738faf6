/*
 * Converts between the texts of the mark grid and mark values. Typed digit strings are read as
 * marks and rounded to halves or quarters in comma notation. Stored marks are turned into shown
 * text, a cell's text is read back into a value, and typed keys are mapped to letter grades. All
 * functions are stateless and share the split helper for rounding.
 */
#include "marks/MarkInput.h"

#include "common/ShownValues.h"
#include "common/SmallHelpers.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace markinput {

namespace {

QString wholeText(double whole)
{
    // The value comes from floor, so the cast drops no fraction.
    return QString::number(qint64(whole));
}

// The whole part and the fraction of a mark, the fraction snapped to the
// hundredths a typed mark holds so that 7.3 − 7 is not 0.2999….
std::pair<double, double> split(double mark)
{
    const double whole = std::floor(mark);
    // Example: 7.3 − 7 computes as 0.2999…, and rounding at six decimals makes it 0.3, so the
    // bands below see the intended fraction.
    const double fraction = std::round((mark - whole) * 1e6) / 1e6;
    return {whole, fraction};
}

} // namespace

QString RoundModeName(RoundMode mode)
{
    switch (mode) {
    case RoundMode::Whole: return u"Điểm nguyên"_s;
    case RoundMode::Half: return u"Điểm làm tròn đến 0,5"_s;
    case RoundMode::Quarter: return u"Điểm làm tròn đến 0,25"_s;
    case RoundMode::None: return u"Điểm không làm tròn"_s;
    }
    return {};
}

std::optional<double> ReadTypedMark(const QString& text)
{
    // With a decimal point the whole text must parse; a NaN fails the range test and is refused.
    if (text.contains(u'.')) {
        bool ok = false;
        const double mark = text.toDouble(&ok);
        if (!ok || !(mark >= 0 && mark <= 10))
            return std::nullopt;
        return mark;
    }
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    // A text with no ASCII digits, such as "" or ",", reads as the mark 0.
    if (digits.isEmpty())
        return 0.0;
    // Refused before any arithmetic: a number of hundreds of digits reads as
    // infinity, which no division brings down to 10.
    if (digits.size() > MaxTypedDigits)
        return std::nullopt;
    // The leading digit is the 0 itself and is dropped: "05" and "0,5" give "0.5", and "0" gives
    // "0." which is 0.
    if (text.startsWith(u'0'))
        return QString(u"0."_s + digits.mid(1)).toDouble();
    // Example: "725" is 725, then 72.5, then 7.25. "100" stops at 10, which is not above 10.
    double n = digits.toDouble();
    while (n > 10)
        n /= 10;
    return n;
}

QString RoundToHalfText(double mark)
{
    const auto [whole, fraction] = split(mark);
    // Example: 7.3 has fraction 0.3, giving "7,5"; 7.8 gives "8"; exactly 0.25 falls into the ",5"
    // band.
    if (fraction < 0.25)
        return wholeText(whole);
    if (fraction < 0.75)
        return wholeText(whole) + u",5"_s;
    return wholeText(whole + 1);
}

QString RoundToQuarterText(double mark)
{
    const auto [whole, fraction] = split(mark);
    // Example: 7.3 gives "7,25" and 7.4 gives "7,5".
    if (fraction < 0.125)
        return wholeText(whole);
    if (fraction < 0.375)
        return wholeText(whole) + u",25"_s;
    if (fraction < 0.625)
        return wholeText(whole) + u",5"_s;
    if (fraction < 0.875)
        return wholeText(whole) + u",75"_s;
    return wholeText(whole + 1);
}

QString StoredMarkText(double mark, bool numeric, const LetterGradeSet& grades)
{
    return numeric ? ShownMark(mark) : LetterGradeOf(mark, grades).display;
}

CellValue ValueOfCell(const QString& text, bool numeric, const LetterGradeSet& grades)
{
    if (text.isEmpty())
        return {};
    if (!numeric) {
        // A letter text must match a display text exactly, with no trimming.
        for (const LetterGrade* g : {&grades.A, &grades.B, &grades.C, &grades.G})
            if (text == g->display)
                return {CellValue::Mark, double(g->markValue)};
        return {CellValue::Unreadable};
    }
    QString plain = text;
    plain.replace(u',', u'.');
    bool ok = false;
    double v = plain.toDouble(&ok);
    // A negative number, infinity or NaN is Unreadable; 0 is a valid mark.
    if (!ok || !std::isfinite(v) || v < 0)
        return {CellValue::Unreadable};
    while (v > 10)
        v /= 10;
    // Example: "725" reads as 725, is cut to 7.25 and kept at two decimals.
    return {CellValue::Mark, RoundToDecimals(v, 2)};
}

const LetterGrade* GradeOfKey(int keyAscii, const LetterGradeSet& grades)
{
    for (const LetterGrade* g : {&grades.A, &grades.B, &grades.C, &grades.G}) {
        const int code = g->keyCode();
        // A key code of 0 means the grade has no key. Adding 32 matches the small letter of a
        // capital code, so 'a' (97) matches a grade keyed 65.
        if (code != 0 && (keyAscii == code || keyAscii == code + 32))
            return g;
    }
    return nullptr;
}

} // namespace markinput
