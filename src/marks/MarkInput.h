#pragma once
// Reading and writing marks as the mark-entry grid shows them.
//
// Typed marks use the comma as decimal sign ("7,5", "7,25"); stored marks are
// shown with the decimal point and at most seven significant digits ("7.5",
// "7.3" for a mark stored in single precision as 7.30000019); ten is "10". A
// letter-marked subject shows its grade's display text.
//
// Reading a typed text (ReadTypedMark): a text holding a decimal point is the
// number it spells. Otherwise its digits, in order and with commas ignored,
// form a whole number N: a text beginning with 0 is 0 with the remaining
// digits as decimals ("05" and "0,5" are 0.5); any other N is divided by 10
// until it is 10 or less ("725" and "7,25" are 7.25, "1,00" is 10, "99" is
// 9.9). What cannot be a mark is no mark: a text with a decimal point that
// is not a number from 0 to 10, or more digits than a mark can hold
// (MaxTypedDigits).
//
// Rounding (the cut point falls into the upper band): to 0.5 a fraction
// below 0.25 drops, below 0.75 gives ",5", else the next whole mark; to 0.25
// the bands are 0.125, 0.375, 0.625 and 0.875. Whole marks are written
// without decimals.
#include "data/SchoolSettings.h"

#include <QString>

#include <optional>

namespace markinput {

// The rounding modes of typed marks, as the toolbar's keys 1 to 4 choose them.
enum class RoundMode {
    Whole = 1,   // one key per mark: a digit, "*" for 10
    Half = 2,    // two digits, rounded to 0.5
    Quarter = 3, // three digits, rounded to 0.25, again when the cell is left
    None = 4,    // three digits, not rounded
};

// The name of a mode as the window shows it ("Điểm nguyên", ...).
QString RoundModeName(RoundMode mode);

// Digits beyond this many are no mark (a typed mark has at most three).
inline constexpr int MaxTypedDigits = 15;

std::optional<double> ReadTypedMark(const QString& text);
QString RoundToHalfText(double mark);
QString RoundToQuarterText(double mark);

// What a cell shows for a stored mark: the number (7 significant digits,
// decimal point) or, for a letter-marked subject, the display text of G when
// the mark reaches G's value, else of A, else of B, else of C.
QString StoredMarkText(double mark, bool numeric, const LetterGradeSet& grades);

// What a cell's text stores.
struct CellValue
{
    enum Kind { Empty, Mark, Unreadable } kind = Empty;
    double mark = 0;
};
// A numeric text: commas read as decimal points, divided by 10 while above
// 10, rounded to two decimals (a text that is no number is Unreadable). A
// letter text: the mark value of the first grade, in the order A, B, C, G,
// whose display text it is (Unreadable when none). An empty text is Empty.
CellValue ValueOfCell(const QString& text, bool numeric, const LetterGradeSet& grades);

// The grade whose input key the typed character is, in capitals or small
// letters, tried in the order A, B, C, G; nullptr when none.
const LetterGrade* GradeOfKey(int keyAscii, const LetterGradeSet& grades);

} // namespace markinput
