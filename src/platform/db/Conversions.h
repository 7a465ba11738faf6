#pragma once
// The value conversions of the Access SQL functions (CINT, CLNG, CBYTE, CBOOL,
// the numbers read from text), shared with the program's own conversions
// (common/LegacyRuntime.h), so that a value converts the same way in a query
// and in code.
#include <QString>

#include <optional>

namespace db {

// A text read as a number: blanks around it ignored, "." as the decimal
// point, an exponent allowed. Nothing for an empty text or any other text,
// "nan", "inf" and numbers beyond the range of a double ("1e999") included:
// what it gives is always finite.
std::optional<double> NumberFromText(const QString& text);

// The texts "True" (-1) and "False" (0), trimmed and without regard to case;
// nothing for another text.
std::optional<qint64> BooleanFromText(const QString& text);

// The whole-number conversions: CByte (0..255), CInt (16 bits), CLng (32 bits).
enum class WholeKind { Byte, Integer, Long };

// A failed conversion carries the legacy error number.
enum class ConversionError { None = 0, Overflow = 6, TypeMismatch = 13 };

struct WholeNumber
{
    qint64 value = 0;
    ConversionError error = ConversionError::None;
};

// A whole number checked against the range of the kind.
WholeNumber ToWhole(qint64 number, WholeKind kind);
// A number rounded to a whole number with banker's rounding (halves to even:
// 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0), then checked against the range;
// infinite and NaN overflow.
WholeNumber ToWhole(double number, WholeKind kind);
// A text that reads as a number (NumberFromText) or as a Boolean
// (BooleanFromText), then as above; any other text, or one reading as an
// infinite number, is a type mismatch.
WholeNumber ToWhole(const QString& text, WholeKind kind);

} // namespace db
