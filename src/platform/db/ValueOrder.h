#pragma once
// SQLite's order of values, for code that sorts or matches in memory what the
// store sorts or matches (an ORDER BY, an index walk, a join on a key column):
//
// - storage classes first: Null, then numbers, then texts, then blobs;
// - numbers by value, integers and reals alike (1 equals 1.0; a large
//   integer against a real is compared exactly, not through a double);
// - texts by their collation: Binary compares the UTF-8 bytes (which is the
//   order of the code points), then the shorter first; NoCase does the same
//   with the ASCII letters A-Z read as a-z (no other letter is folded: 'Đ'
//   and 'đ' differ) and, as it compares the texts as C strings, it stops at
//   the first U+0000 both texts hold at the same place: "a\0x" and "a\0y"
//   are then equal, and only their lengths in bytes still count;
// - blobs by their bytes (memcmp), then the shorter first, whatever the
//   collation.
//
// Each comparison answers <0, 0 or >0.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <string>

namespace db {

enum class Collation { Binary, NoCase };

// Two texts given as their UTF-8 bytes.
int CompareUtf8(QByteArrayView a, QByteArrayView b, Collation collation);
// The same under NoCase.
int CompareNoCase(QByteArrayView a, QByteArrayView b);
// Two texts held in UTF-16, compared as their UTF-8 forms would be.
int CompareTexts(QStringView a, QStringView b, Collation collation);
// Two values as the store holds them once bound: each is taken in the form
// the binding stores (an invalid QVariant Null; a Boolean -1 or 0; another
// whole number an integer, an unsigned one beyond the largest qint64 a
// double; a date or time its ISO text; any other type its text), so that a
// value compares here as its stored form compares in SQL. A NaN counts as
// Null, as the store keeps it.
int CompareValues(const QVariant& a, const QVariant& b, Collation collation);

// A key that two texts share exactly when NoCase finds them equal: the text
// with a-z as A-Z; a text holding U+0000 keeps what comes up to it and
// stands for the rest by its length in UTF-8 bytes.
QString NoCaseKey(const QString& text);
// The same for a text given as its UTF-8 bytes (the rest after a NUL counted
// in bytes), as bytes.
std::string NoCaseKeyUtf8(QByteArrayView utf8);

} // namespace db
