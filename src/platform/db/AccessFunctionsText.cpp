// The text functions: case, length, pieces, searching, repeated characters,
// STR and the LIKE operator.
#include "platform/db/AccessFunctionsSupport.h"

namespace db::detail::access {

namespace {

// A count of characters: a Long, not below 0.
bool countArg(sqlite3_context* ctx, sqlite3_value* v, qint64* n)
{
    // Rounding and the Long range come from wholeArg, and only the sign check is added here. So -1
    // gives Invalid procedure call, while 3e10 gives Overflow.
    if (!wholeArg(ctx, v, n))
        return false;
    if (*n < 0) {
        resultError(ctx, InvalidCall);
        return false;
    }
    return true;
}

// `n` times the character, within SQLite's length limit.
void resultRepeated(sqlite3_context* ctx, qint64 n, QChar ch)
{
    // The character's UTF-8 size lets the byte-based length limit be checked before the string is
    // built: a space costs 1 byte and "é" costs 2.
    const qint64 bytesPerChar = ch.unicode() < 0x80 ? 1 : ch.unicode() < 0x800 ? 2 : 3;
    // The limit is divided rather than n multiplied, which avoids overflow for huge counts.
    if (n > lengthLimit(ctx) / bytesPerChar)
        return resultError(ctx, OutOfStringSpace);
    resultText(ctx, QString(n, ch));
}

// '%' any run, '_' one character, `escape` makes the next character literal.
// Both texts arrive case-folded.
bool likeMatch(QStringView pattern, QStringView text, QChar escape, bool hasEscape)
{
    // starP and starT remember the last '%' and the text position it was tried at. On a mismatch
    // the match backtracks by letting that '%' swallow one more character.
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = -1;
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar pc = pattern.at(p);
            // An escape that is the last pattern character falls through and is compared as an
            // ordinary character. An escaped character that does not match goes straight to
            // backtracking.
            if (hasEscape && pc == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == u'_' || pc == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        // With no earlier '%', any mismatch is final.
        if (starP < 0)
            return false;
        // For example, "a%c" against "abcbc": the c first matches at position 2, but text remains
        // and then b fails. The '%' then absorbs more characters until the final c ends the text.
        p = starP + 1;
        t = ++starT;
    }
    // Trailing '%' signs match the empty rest, so "ab%" matches "ab".
    while (p < pattern.size() && pattern.at(p) == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

void ucaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultText(ctx, valueText(argv[0]).toUpper());
}

void lcaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultText(ctx, valueText(argv[0]).toLower());
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The length counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts 2.
    sqlite3_result_int64(ctx, valueText(argv[0]).size());
}

void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 n = 0;
    if (countArg(ctx, argv[1], &n))
        resultText(ctx, valueText(argv[0]).left(n));
}

void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 n = 0;
    if (countArg(ctx, argv[1], &n))
        resultText(ctx, valueText(argv[0]).right(n));
}

void midFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 start = 0;
    // Start is 1-based. A start of 0 or below is an Invalid procedure call, and so is a negative
    // length.
    if (!wholeArg(ctx, argv[1], &start))
        return;
    qint64 length = -1;
    if (argc > 2 && !wholeArg(ctx, argv[2], &length))
        return;
    if (start < 1 || (argc > 2 && length < 0))
        return resultError(ctx, InvalidCall);
    const QString text = valueText(argv[0]);
    // A start past the end gives an empty text rather than an error.
    resultText(ctx, argc > 2 ? text.mid(start - 1, length) : text.mid(start - 1));
}

void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 start = 1;
    // With three or more arguments the first one is the start position and the texts move one
    // place along. `first` indexes the text that is searched.
    int first = 0;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (argc >= 3) {
        if (!wholeArg(ctx, argv[0], &start))
            return;
        first = 1;
        if (start < 1)
            return resultError(ctx, InvalidCall);
    }
    // A compare argument of 0 is case-sensitive and any other value is case-insensitive. A Null
    // compare keeps the case-insensitive default.
    if (argc == 4 && !isNull(argv[3])) {
        qint64 compare = 1;
        if (!wholeArg(ctx, argv[3], &compare))
            return;
        cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }
    // A Null in either text gives a Null result.
    if (isNull(argv[first]) || isNull(argv[first + 1]))
        return sqlite3_result_null(ctx);
    const QString text = valueText(argv[first]);
    const QString sought = valueText(argv[first + 1]);
    // A start beyond the text gives 0 even when sought is empty: InStr(5, "abc", "") gives 0,
    // while InStr(2, "abc", "") gives 2.
    if (start > text.size()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    if (sought.isEmpty()) {
        sqlite3_result_int64(ctx, start);
        return;
    }
    // indexOf's -1 for "not found" becomes 0, and a found 0-based index becomes 1-based.
    sqlite3_result_int64(ctx, text.indexOf(sought, start - 1, cs) + 1);
}

void spaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 n = 0;
    if (countArg(ctx, argv[0], &n))
        resultRepeated(ctx, n, u' ');
}

void stringFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 n = 0;
    if (!countArg(ctx, argv[0], &n))
        return;
    QChar ch;
    // A text gives its first character. Any other type is read as a character code and cut to 16
    // bits: 65 gives "A", and so does 65601.
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString s = textOf(argv[1]);
        if (s.isEmpty())
            return resultError(ctx, InvalidCall);
        ch = s.at(0);
    } else {
        qint64 code = 0;
        if (!wholeArg(ctx, argv[1], &code))
            return;
        ch = QChar(char16_t(code & 0xffff));
    }
    resultRepeated(ctx, n, ch);
}

void strFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (!numberArg(ctx, argv[0], &d))
        return;
    QString text
        = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(argv[0])) : numberText(d);
    if (d >= 0)
        text.prepend(u' ');
    resultText(ctx, text);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]) is what "text LIKE pattern" calls
    QChar escape;
    bool hasEscape = false;
    if (argc == 3) {
        const QString e = textOf(argv[2]);
        // The escape must be exactly one UTF-16 unit long.
        if (e.size() != 1)
            return resultError(ctx, "ESCAPE expression must be a single character");
        // The escape is case-folded like both texts, so it still equals its own occurrences in the
        // folded pattern.
        escape = e.at(0).toCaseFolded();
        hasEscape = true;
    }
    // Folding both sides makes LIKE case-insensitive, so "ABC" LIKE "a%" is 1.
    const QString pattern = valueText(argv[0]).toCaseFolded();
    const QString text = valueText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape, hasEscape) ? 1 : 0);
}

} // namespace db::detail::access
