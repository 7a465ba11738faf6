#pragma once
// Name sort keys.
#include <QString>

namespace SystemHelper {

inline constexpr int NameSortKeyLength = 45;

// The sort key of a name given in TCVN3 (usually the given name, a blank and
// the family and middle names): at most 45 characters of printable ASCII,
// ordering names letter by letter in Vietnamese alphabetical order
// (a ă â b c d đ e ê g h i k l m n o ô ơ p q r s t u ư v x y, case ignored),
// and comparing tones (none, grave, hook, tilde, acute, dot below) only where
// the letters are equal. Plain binary comparison of two keys gives the order;
// the key holds no blank and no upper-case letter, so a column compared
// without regard to case (or trimmed) orders it the same way. Blanks of the
// name are trimmed and folded; a word break sorts before every letter.
QString NameSortKey(const QString& tcvn3Name);

// The name sort key of a registration made from a stored name: the given
// name, a blank and the family and middle names, recoded from the data
// character set into TCVN3 (case kept), then made a sort key.
QString RegistrationSortKey(const QString& storedName, int charset);

} // namespace SystemHelper
