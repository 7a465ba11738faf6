/*
 * Checks VietTextHelper's conversions among the four character sets, its case changes, input
 * cleanup, captions, name splitting and password transform. The LetterTable fixture loads the
 * shared letter list once per test and indexes it by Unicode letter. Its tests then compare
 * encode, decode and Convert with each row's listed bytes. readBack supplies the expected letter
 * where TCVN3 cannot keep a capital. The other tests use hand-written cases, usually encoding one
 * Unicode text into each set so that a single expectation serves all of them.
 */
#include "platform/text/VietTextHelper.h"

#include "TextTestSupport.h"

#include <QHash>

using namespace Qt::StringLiterals;
using namespace VietTextHelper;
using texttest::bytes;
using texttest::LetterRow;

namespace {

// kAllSets includes Unicode for Convert and case tests; kLegacySets holds only the byte sets the
// letter list gives codes for.
constexpr int kAllSets[] = {TCVN3, VNI, Unicode, VISCII};
constexpr int kLegacySets[] = {TCVN3, VNI, VISCII};

// Unicode, and any other code, falls to the default branch and yields the letter itself, since a
// Unicode text is the letter.
QString bytesOf(const LetterRow& r, int charset)
{
    switch (charset) {
    case TCVN3: return r.tcvn3;
    case VNI: return r.vni;
    case VISCII: return r.viscii;
    default: return r.letter;
    }
}

// Each test gets a fresh fixture, so rows and byLetter are rebuilt in SetUp before every TEST_F
// body.
class LetterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows = texttest::readLetterTable();
        // readLetterTable returns an empty list when the file cannot be opened and skips lines
        // with fewer than six cells, so the count catches both; the ASSERT ends the test before
        // any loop runs on a partial table.
        ASSERT_EQ(rows.size(), 134) << "letter list not found or incomplete";
        // Keyed by the Unicode letter so a converted letter can find its own row; QHash::insert
        // keeps the last row if a letter repeats.
        for (const LetterRow& r : rows)
            byLetter.insert(r.letter, r);
    }

    // The letter a text in the given set reads as: TCVN3 gives the small
    // letter for a capital it writes with the small letter's code.
    QString readBack(const LetterRow& r, int charset) const
    {
        // For a row flagged tcvn3LowerCode, decoding its TCVN3 bytes yields the lowercase letter,
        // and every other set reads back the letter unchanged.
        return charset == TCVN3 && r.tcvn3LowerCode ? r.letter.toLower() : r.letter;
    }

    QList<LetterRow> rows;
    QHash<QString, LetterRow> byLetter;
};

// Only legacy sets are checked here; for Unicode, bytesOf would return the letter itself and the
// check would be trivial.
TEST_F(LetterTable, EveryLetterEncodesAndDecodesAsListed)
{
    for (const LetterRow& r : rows) {
        for (const int cs : kLegacySets) {
            SCOPED_TRACE(testing::Message() << r.letter.toStdString() << " in set " << cs);
            EXPECT_EQ(encode(r.letter, cs), bytesOf(r, cs));
            EXPECT_EQ(decode(bytesOf(r, cs), cs), readBack(r, cs));
        }
    }
}

TEST_F(LetterTable, ConvertsEveryLetterBetweenEveryPairOfSets)
{
    for (const LetterRow& r : rows) {
        for (const int from : kAllSets) {
            // The letter the source text really holds: a TCVN3 capital written with its small
            // letter's code is the small letter, so its target bytes come from that row.
            const QString letter = readBack(r, from);
            for (const int to : kAllSets) {
                SCOPED_TRACE(testing::Message() << r.letter.toStdString() << " from " << from << " to " << to);
                // byLetter.value returns an empty LetterRow for a missing key, so a letter absent
                // from the list shows up as an expected empty string.
                EXPECT_EQ(Convert(bytesOf(r, from), from, to), bytesOf(byLetter.value(letter), to));
                // With the capitalising flag set, the expected bytes come from the uppercase
                // letter's row, even when the source was TCVN3's small-coded capital.
                EXPECT_EQ(Convert(bytesOf(r, from), from, to, true),
                          bytesOf(byLetter.value(letter.toUpper()), to));
            }
        }
    }
}

TEST_F(LetterTable, TextRoundTripsThroughEachSet)
{
    // Every letter between ASCII letters, so that a VNI base byte before a
    // single-byte letter cannot be read as a pair.
    QString text = u"Nguyễn Văn A, lớp 10A1 (2023-2024): ~!@#$%^&*_+={}[]|\\;'\"<>?/.\t\n"_s;
    // TCVN3 loses the capitals it writes with small codes, so its expected round trip is built in
    // step with the text, using readBack.
    QString tcvn3Expected = text;
    for (const LetterRow& r : rows) {
        // Each letter appears twice, once after a small ASCII letter and once after a capital, so
        // both contexts are checked in every set.
        text += u'a' + r.letter + u'O' + r.letter + u"u "_s;
        tcvn3Expected += u'a' + readBack(r, TCVN3) + u'O' + readBack(r, TCVN3) + u"u "_s;
    }

    // TCVN3 is left out here because its round trip differs from the text; it is checked against
    // tcvn3Expected below.
    for (const int cs : {VNI, VISCII, Unicode}) {
        SCOPED_TRACE(cs);
        EXPECT_EQ(decode(encode(text, cs), cs), text);
        EXPECT_EQ(Convert(Convert(text, Unicode, cs), cs, Unicode), text);
    }
    EXPECT_EQ(decode(encode(text, TCVN3), TCVN3), tcvn3Expected);

    // Legacy to legacy directly, without passing through the caller's Unicode.
    const QString viscii = encode(text, VISCII);
    // VISCII holds every letter, so going through VNI and back must give the same bytes without
    // any loss.
    EXPECT_EQ(Convert(Convert(viscii, VISCII, VNI), VNI, VISCII), viscii);
}

TEST(VietText, ChangesCaseWithinEachSet)
{
    const QString lower = u"nguyễn thị ánh tuyết, đặng văn ơn, ưng 10a1; ỷ ỹ ỵ ẳ ẵ ẫ"_s;
    const QString upper = u"NGUYỄN THỊ ÁNH TUYẾT, ĐẶNG VĂN ƠN, ƯNG 10A1; Ỷ Ỹ Ỵ Ẳ Ẵ Ẫ"_s;
    for (const int cs : kAllSets) {
        SCOPED_TRACE(cs);
        const QString storedLower = encode(lower, cs);
        const QString storedUpper = encode(upper, cs);
        EXPECT_EQ(ToUpper(storedLower, cs), storedUpper);
        // A Convert with the same set on both sides and the flag set must match ToUpper.
        EXPECT_EQ(Convert(storedLower, cs, cs, true), storedUpper);
        EXPECT_EQ(ToLower(storedUpper, cs), storedLower);
        EXPECT_EQ(Convert(storedLower, cs, Unicode, true), upper);
        EXPECT_EQ(Convert(lower, Unicode, cs, true), storedUpper);
    }

    // TCVN3: a toned letter keeps its byte, the seven capitals it has change.
    EXPECT_EQ(ToUpper(bytes({0xB8, 'n', 'h'}), TCVN3), bytes({0xB8, 'N', 'H'}));
    // Each of these seven bytes maps to the code seven below it: 0xA8 gives 0xA1 and 0xAE gives
    // 0xA7.
    EXPECT_EQ(ToUpper(bytes({0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE}), TCVN3),
              bytes({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
    // The reverse mapping, 0xA7 to 0xAE, while the ASCII letter follows ordinary case.
    EXPECT_EQ(ToLower(bytes({0xA7, 'A'}), TCVN3), bytes({0xAE, 'a'}));
}

TEST(VietText, ReadsDecomposedUnicodeAsComposed)
{
    const QString composed = u"Nguyễn Thị Ánh Hoà Ưng Đức"_s;
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // Guards the test: if normalization changed nothing, the equalities below would prove nothing
    // about decomposed input.
    ASSERT_NE(decomposed, composed);
    for (const int cs : kAllSets) {
        SCOPED_TRACE(cs);
        EXPECT_EQ(encode(decomposed, cs), encode(composed, cs));
        EXPECT_EQ(Convert(decomposed, Unicode, cs), encode(composed, cs));
    }
    EXPECT_EQ(decode(decomposed, Unicode), composed);
    EXPECT_EQ(ToUpper(decomposed, Unicode), composed.toUpper());
}

TEST(VietText, ReplacesWhatALegacySetCannotHold)
{
    struct Case {
        QString unicode;
        int charset;
        QString expected;
    };
    const Case cases[] = {
        {u"Çà ö"_s, TCVN3, bytes({'C', 0xB5, ' ', 'o'})},    // foreign marks: base letter
        {u"ß€"_s, TCVN3, u"??"_s},                          // no base letter: '?'
        {u"x\u0301y"_s, VISCII, u"xy"_s},                   // a mark no letter takes is dropped
        {u"©"_s, VNI, bytes({0xA9})},                       // a byte VNI leaves free keeps its character
        {u"©"_s, TCVN3, u"?"_s},                            // 0xA9 is â in TCVN3
        {u"\u0002"_s, VISCII, u"?"_s},                      // 0x02 is a letter in VISCII
        {u"Tab\tnew\nline"_s, VISCII, u"Tab\tnew\nline"_s}, // ordinary control characters stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.unicode));
        EXPECT_EQ(encode(c.unicode, c.charset), c.expected);
    }
}

TEST(VietText, ReadsVniPairsGreedilyAndKeepsStrayMarkBytes)
{
    struct Case {
        QString vni;
        QString unicode;
    };
    const Case cases[] = {
        {bytes({'a', 0xF9}), u"á"_s},
        {bytes({0xF4, 0xF9, 0xD4, 0xD9}), u"ớỚ"_s},               // pairs on the single-byte ơ Ơ
        {bytes({'a', 0xE2, 0xF9}), u"â"_s + QChar(0xF9)},          // one mark per letter
        {bytes({0xF9, '1', 0xF9}), QChar(0xF9) + u"1"_s + QChar(0xF9)}, // no base letter: kept
        {bytes({'a', 0xD9}), u"a"_s + QChar(0xD9)},                // capital's mark on a small letter
        {bytes({'a', 0xF4, 'o', 0xF2}), u"aơoị"_s},               // a letter byte is no mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.vni));
        // Each case's comment states the rule; for example 'a' 0xF9 is one pair giving á, while
        // the 0xF9 after â stays as its own character.
        EXPECT_EQ(decode(c.vni, VNI), c.unicode);
    }

    // Case changes and same-set recoding leave stray mark bytes alone.
    const QString stray = bytes({'x', '1', 0xF9, ' ', 'a', 0xF9});
    // The 0xF9 after '1' has no base letter and stays, but the one after 'a' becomes the capital's
    // mark 0xD9 along with 'A'.
    EXPECT_EQ(ToUpper(stray, VNI), bytes({'X', '1', 0xF9, ' ', 'A', 0xD9}));
    EXPECT_EQ(Convert(stray, VNI, VNI), stray);
}

TEST(VietText, VisciiLettersOnControlPositionsRoundTrip)
{
    // 0x02 to 0x1E are letters in VISCII, while tab and newline stay control characters.
    const QString viscii = bytes({0x02, 0x05, 0x06, 0x14, 0x19, 0x1E, '\t', '\n', 'A'});
    EXPECT_EQ(decode(viscii, VISCII), u"ẲẴẪỶỸỴ\t\nA"_s);
    for (const int cs : {TCVN3, VNI, Unicode}) {
        SCOPED_TRACE(cs);
        const QString there = Convert(viscii, VISCII, cs);
        // TCVN3 writes these toned capitals with their small letters' codes.
        EXPECT_EQ(Convert(there, cs, VISCII), cs == TCVN3 ? encode(u"ẳẵẫỷỹỵ\t\nA"_s, VISCII) : viscii);
    }
    // ToLower on VISCII turns these control-position capitals into their small letters' codes and
    // leaves tab and newline alone.
    EXPECT_EQ(ToLower(viscii, VISCII), encode(u"ẳẵẫỷỹỵ\t\na"_s, VISCII));
}

// Codes 0, 5, 7 and -1 are outside the four sets; every function returns its input unchanged and
// isValidCharset rejects them.
TEST(VietText, UnknownCodesLeaveTextAsItIs)
{
    const QString text = bytes({'a', 0xB8, 0xF9, ' ', 0x02});
    EXPECT_EQ(Convert(text, 0, Unicode), text);
    EXPECT_EQ(Convert(text, TCVN3, 5, true), text);
    EXPECT_EQ(decode(text, 7), text);
    EXPECT_EQ(encode(text, -1), text);
    EXPECT_EQ(ToUpper(text, 0), text);
    EXPECT_FALSE(isValidCharset(0));
    EXPECT_FALSE(isValidCharset(5));
    for (const int cs : kAllSets)
        EXPECT_TRUE(isValidCharset(cs));
}

// NormalizeInput trims, collapses runs of blanks to one space and composes marks; the blanks it
// treats as such depend on the set.
TEST(VietText, NormalizesTypedText)
{
    struct Case {
        QString typed;
        int charset;
        QString expected;
    };
    const Case cases[] = {
        {u"  Nguyễn \t Văn   An  "_s, Unicode, u"Nguyễn Văn An"_s},
        {u"Ho\u0300a"_s, Unicode, u"Hòa"_s},
        {u"An\u00A0 Bình\u3000"_s, Unicode, u"An Bình"_s},
        {encode(u"  Lê   Văn \t"_s, TCVN3), TCVN3, encode(u"Lê Văn"_s, TCVN3)},
        // 0xA0 is a letter (Õ) in VISCII, not a blank.
        {u"  V"_s + QChar(0xA0) + u"  "_s, VISCII, u"V"_s + QChar(0xA0)},
        {u""_s, Unicode, u""_s},
        {u"   "_s, VNI, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        EXPECT_EQ(NormalizeInput(c.typed, c.charset), c.expected);
    }
}

// The names and captions are encoded into each set, so one table checks capitalisation of legacy
// bytes as well as Unicode.
TEST(VietText, FormatsCaptionsInEachSet)
{
    struct Case {
        QString name;
        QString caption;
    };
    const Case cases[] = {
        {u"  tiếng   anh (tự chọn) "_s, u"Tiếng Anh (Tự Chọn)"_s},
        {u"đại số"_s, u"Đại Số"_s},
        {u"ứng dụng ơn ấn"_s, u"Ứng Dụng Ơn Ấn"_s},
        {u"GDCD lớp 10a"_s, u"GDCD Lớp 10a"_s}, // rest of a word untouched; a digit opens a word
        {u""_s, u""_s},
    };
    for (const int cs : kAllSets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << cs << " " << testing::PrintToString(c.name));
            EXPECT_EQ(FormatCaption(encode(c.name, cs), cs), encode(c.caption, cs));
        }
    }
}

// GivenName is the last word and FamilyMiddleName the words before it; blank or empty input gives
// two empty results.
TEST(VietText, SplitsFullNames)
{
    struct Case {
        QString full;
        QString given;
        QString family;
    };
    const Case cases[] = {
        {u"Nguyễn Văn An"_s, u"An"_s, u"Nguyễn Văn"_s},
        {u"An"_s, u"An"_s, u""_s},
        {u"  Lê   Thị \t Hoa  "_s, u"Hoa"_s, u"Lê Thị"_s},
        {u""_s, u""_s, u""_s},
        {u"   "_s, u""_s, u""_s},
        // Legacy bytes: VISCII's 0xA0 (Õ) belongs to its word.
        {encode(u"VÕ THỊ NGỌC"_s, VISCII), encode(u"NGỌC"_s, VISCII), encode(u"VÕ THỊ"_s, VISCII)},
        {encode(u"Trần  Ánh"_s, TCVN3), encode(u"Ánh"_s, TCVN3), encode(u"Trần"_s, TCVN3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.full));
        EXPECT_EQ(GivenName(c.full), c.given);
        EXPECT_EQ(FamilyMiddleName(c.full), c.family);
    }
}

bool isPrintableAscii(QChar c)
{
    // The space 0x20 counts as printable here, so the loop below tests spaces first.
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

// The transform must be its own inverse and keep the length; a space stays put, printable ASCII
// moves to a different non-space printable ASCII character, codes 0xA0 to 0xFF stay in that range,
// and anything else stays unchanged.
TEST(VietText, PasswordTransformIsItsOwnInverse)
{
    const QString cases[] = {
        u""_s,
        u"a"_s,
        u"Admin"_s,
        u"ABCD-EFGH-IJKL"_s,
        u"  pass word  "_s,
        encode(u"mật khẩu Ông"_s, TCVN3),
        encode(u"mật khẩu Ông"_s, VISCII),
        u"mật khẩu € 😀"_s,
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        const QString once = EncodePassword(text);
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(EncodePassword(once), text);
        EXPECT_EQ(EncodePassword(text), once);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar in = text.at(i), out = once.at(i);
            if (in == u' ')
                EXPECT_EQ(out, in) << "at " << i;
            else if (isPrintableAscii(in))
                EXPECT_TRUE(isPrintableAscii(out) && out != in && out != u' ') << "at " << i;
            else if (in.unicode() >= 0xA0 && in.unicode() <= 0xFF)
                EXPECT_TRUE(out.unicode() >= 0xA0 && out.unicode() <= 0xFF) << "at " << i;
            else
                EXPECT_EQ(out, in) << "at " << i;
        }
    }
    // Fourteen characters in, fourteen out: a licence-style key keeps its length after
    // transformation.
    EXPECT_EQ(EncodePassword(u"ABCD-EFGH-IJKL"_s).size(), 14);
}

TEST(VietText, PasswordTransformCoversEveryPrintableCharacterAtEveryPosition)
{
    // Padding with pos 'x' characters puts each tested character at positions 0 to 199, so any
    // dependence of the output on position is exercised.
    for (int pos = 0; pos < 200; ++pos) {
        for (int c = 0x20; c <= 0xFF; ++c) {
            // Codes 0x7F to 0x9F are skipped; only printable ASCII and 0xA0 to 0xFF are checked.
            if (c > 0x7E && c < 0xA0)
                continue;
            const QString text = QString(pos, u'x') + QChar(char16_t(c));
            const QString once = EncodePassword(text);
            ASSERT_EQ(EncodePassword(once), text) << "char " << c << " at " << pos;
            const char16_t out = once.at(pos).unicode();
            // ASCII input must come out printable ASCII; high input must come out at 0xA0 or
            // above.
            ASSERT_TRUE(c <= 0x7E ? out >= 0x20 && out <= 0x7E : out >= 0xA0) << "char " << c << " at " << pos;
        }
    }
}

} // namespace
