#pragma once
// The numbers typed for the start-of-year transfer: coefficients, the minimum
// mark of a subject and the minimum mark total. They are read strictly: a
// plain decimal (digits with at most one decimal point, a comma counting as
// the point, blanks at the ends ignored) inside the range of its kind. A
// sign, an exponent, blanks inside, "inf", "nan" or any other character make
// the text no number, so "-1", "1e3" and "5 5" are refused, never read as a
// part of themselves.
#include <QString>

#include <optional>

namespace startofyear {

// The value of a plain decimal within [low, high]; nothing for any other
// text. "7", "7.5", "7,5", ".5", "7." and " 8 " are numbers; "", ".", "-1",
// "+1", "1e3", "0x1", "1.2.3" and "7 5" are not.
std::optional<double> ParseStrictDecimal(const QString& text, double low, double high);

// The ranges of the three kinds of value.
inline constexpr double CoefficientLow = 0.01;
inline constexpr double CoefficientHigh = 10;
inline constexpr double MarkLow = 0;
inline constexpr double MarkHigh = 10;
inline constexpr double TotalLow = 0;
inline constexpr double TotalHigh = 999.99;

inline std::optional<double> ParseCoefficient(const QString& text)
{
    return ParseStrictDecimal(text, CoefficientLow, CoefficientHigh);
}
inline std::optional<double> ParseMinimumMark(const QString& text)
{
    return ParseStrictDecimal(text, MarkLow, MarkHigh);
}
inline std::optional<double> ParseMinimumTotal(const QString& text)
{
    return ParseStrictDecimal(text, TotalLow, TotalHigh);
}

// The shortest text of a value with a point as decimal separator: 5.5, 5, 10.88.
QString DecimalText(double value);

} // namespace startofyear
