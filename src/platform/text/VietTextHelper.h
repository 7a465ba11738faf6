#pragma once
// Vietnamese text in the school's data character sets.
//
// Codes: 1 TCVN3 (ABC), 2 VNI Windows, 3 Unicode, 4 VISCII. Text in a legacy
// 8-bit set is held one QChar per byte (U+0000..U+00FF); Unicode text is held
// as it is (NFC). Everything shown on screen or printed is Unicode: decode()
// turns stored text into Unicode, encode() turns Unicode into the stored form.
#include <QString>

namespace VietTextHelper {

enum Charset { TCVN3 = 1, VNI = 2, Unicode = 3, VISCII = 4 };

bool isValidCharset(int code);

// Recodes text from one character set into another; with upperCase the result
// is in capitals (TCVN3 has no capitals with tones: such a capital takes the
// lower-case code). Unknown codes leave the text as it is.
QString Convert(const QString& text, int from, int to, bool upperCase = false);

// The display boundary: stored text to Unicode, and Unicode to stored text.
// Unicode input may be decomposed; it is composed first. A byte a legacy set
// gives no meaning (a VNI mark byte without its base letter, a free high byte)
// is read as the Latin-1 character of that byte. A character the target set
// cannot hold becomes its base letter when it has one (ç -> c), a stray
// combining mark is dropped, anything else becomes '?'.
QString decode(const QString& stored, int charset);
QString encode(const QString& unicode, int charset);

// Case change of text in the given character set (TCVN3: a toned small letter
// keeps its byte when upper-cased; bytes that are no letter stay as they are).
QString ToUpper(const QString& text, int charset);
QString ToLower(const QString& text, int charset);

// Typed text in its normal form for the given character set: Unicode text is
// composed (NFC), runs of blanks become one blank, the text is trimmed.
QString NormalizeInput(const QString& text, int charset);

// The caption of a column made from a stored name (a subject name): trimmed,
// runs of blanks folded, each word's first letter in capitals, in the same
// character set.
QString FormatCaption(const QString& text, int charset);

// Vietnamese full names: the given name is the last word, the family and
// middle names the words before it (both trimmed; a one-word name has no
// family name). Words are separated by ASCII blanks, which mean the same in
// every set; the family and middle names come back joined by single blanks.
QString GivenName(const QString& fullName);
QString FamilyMiddleName(const QString& fullName);

// The password transform of stored passwords and keys: deterministic,
// length-preserving, its own inverse (EncodePassword(EncodePassword(x)) == x),
// "" gives "".
QString EncodePassword(const QString& text);

} // namespace VietTextHelper
