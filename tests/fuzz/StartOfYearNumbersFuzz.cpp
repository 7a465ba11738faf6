// The numbers typed for the start-of-year transfer (coefficients, minimum
// marks and the minimum total): read by ParseStrictDecimal, and the
// admission conditions checked with them. Checks that a value read is a
// finite number within its range made only of digits and one decimal point,
// that every plain decimal within the range is read, and that conditions are
// accepted only with values the strict reading accepts.
#include "transfer/AdmissionConditions.h"
#include "transfer/StartOfYearNumbers.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;
using namespace startofyear;

namespace {

// Whether the trimmed text is digits with at most one point or comma and at
// least one digit.
bool plainDecimal(const QString& text, std::string& ascii)
{
    bool point = false;
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
            ascii += char(c.unicode());
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
            ascii += '.';
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = typed.trimmed();
    std::string ascii;
    const bool plain = plainDecimal(text, ascii);
    const double low = size > 0 ? double(data[0] % 4) : 0;
    const double high = low + (size > 1 ? double(data[1]) : 10);
    const std::optional<double> value = ParseStrictDecimal(typed, low, high);
    if (value) {
        if (!plain || !std::isfinite(*value) || *value < low || *value > high)
            __builtin_trap();
        if (*value != std::strtod(ascii.c_str(), nullptr))
            __builtin_trap();
    } else if (plain && text.size() <= 32) {
        const double expected = std::strtod(ascii.c_str(), nullptr);
        if (expected >= low && expected <= high)
            __builtin_trap();
    }

    // The conditions take the text as the total and as a numeric minimum.
    const LetterGradeSet grades;
    const admission::ConditionSubject subject{u"TOAN"_s, u"Toán"_s, admission::NumericMarks};
    const admission::ConditionsCheck check
        = admission::ValidateConditions({typed, {{subject, true, typed}}}, grades, 3);
    const bool accepted = ParseMinimumTotal(typed).has_value() && ParseMinimumMark(typed).has_value();
    if (check.conditions.has_value() != accepted || check.message.isEmpty() == !accepted)
        __builtin_trap();
    if (check.conditions && check.conditions->minimums.value(u"TOAN"_s) != *ParseMinimumMark(typed))
        __builtin_trap();
    return 0;
}
