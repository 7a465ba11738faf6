// Pupil codes: the layout of the 60 digits, the name dictionaries of the
// system database, and the search for a code that no pupil or registration
// holds.
#include "data/PupilCodes.h"

#include "DataFixture.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/text/VietTextHelper.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The worked example: born 15/05/2000, flag set, value 1, family-and-middle
// number 5, given-name number 3, random number 100.
StudentCodeFields example(int counter = 0)
{
    StudentCodeFields f;
    // 27528 is the day count from StudentCodeEpoch() to 15 May 2000, which the first test checks;
    // the other values are the ones traced through the binary groups there.
    f.days = 27528;
    f.flag = true;
    f.value = 1;
    f.familyMiddleNumber = 5;
    f.givenNumber = 3;
    f.randomNumber = 100;
    f.counter = counter;
    return f;
}

TEST(PupilCodeLayout, ReproducesTheWorkedExample)
{
    EXPECT_EQ(StudentCodeEpoch().daysTo(QDate(2000, 5, 15)), 27528);
    // The 60 digits are seven fixed-width groups in this order: 16 for the day count (27528 =
    // 0110101110001000), 1 for the flag, 6 for the value, 13 for the family-and-middle number, 9
    // for the given-name number, 10 for the random number and 5 for the counter (16+1+6+13+9+10+5
    // = 60).
    EXPECT_EQ(StudentCodeBits(example()),
              u"0110101110001000" "1" "000001" "0000000000101" "000000011" "0001100100" "00000"_s);
    // Each five-digit group becomes one symbol of CodeAlphabet(), so 60 digits give 12 symbols.
    // For example, 01101 = 13 gives 'D' and 01110 = 14 gives 'E'.
    EXPECT_EQ(EncodeStudentCode(example()), u"DE48402H3340"_s);
    // The counter fills the last five digits, so only the last symbol changes. Counter 1 gives
    // '1', and 31 (11111) gives 'Y', the 32nd and last symbol.
    EXPECT_EQ(EncodeStudentCode(example(1)), u"DE48402H3341"_s);
    EXPECT_EQ(EncodeStudentCode(example(31)), u"DE48402H334Y"_s);
}

TEST(PupilCodeLayout, AlphabetSkipsFJWZ)
{
    EXPECT_TRUE(InitCodeAlphabet());
    // There are 32 symbols, one for each value of a five-digit group: ten digits, then 22 letters.
    EXPECT_EQ(CodeAlphabet(), u"0123456789ABCDEGHIKLMNOPQRSTUVXY"_s);
}

TEST(PupilCodeLayout, FieldsKeepTheirWidths)
{
    // Dictionary numbers wider than their field keep their leading digits.
    StudentCodeFields f = example();
    f.givenNumber = 600;   // 1001011000
    // The given-name field starts at digit 36 (16+1+6+13). 600 needs ten digits, so only its first
    // nine are kept and the lowest digit is lost.
    EXPECT_EQ(StudentCodeBits(f).mid(36, 9), u"100101100"_s);
    f.familyMiddleNumber = 8192 + 8191;   // 14 digits: 11111111111111
    // The family-and-middle field starts at digit 23 (16+1+6). 16383 is fourteen ones, and the
    // leading thirteen fill the field.
    EXPECT_EQ(StudentCodeBits(f).mid(23, 13), u"1111111111111"_s);
    f.days = 0;
    EXPECT_EQ(StudentCodeBits(f).left(16), u"0000000000000000"_s);
    // The string stays 60 digits long whether a field is cut or padded.
    EXPECT_EQ(StudentCodeBits(f).size(), 60);

    // Fields that never cut refuse a number too wide for them.
    const struct
    {
        const char* what;
        void (*change)(StudentCodeFields&);
    } tooWide[] = {
        {"date", [](StudentCodeFields& x) { x.days = 65536; }},
        {"value", [](StudentCodeFields& x) { x.value = 64; }},
        {"negative value", [](StudentCodeFields& x) { x.value = -1; }},
        {"random number", [](StudentCodeFields& x) { x.randomNumber = 1024; }},
        {"counter", [](StudentCodeFields& x) { x.counter = 32; }},
    };
    // Limits traced from the widths: date up to 65535 (16 digits), value 0 to 63 (6), random
    // number up to 1023 (10) and counter up to 31 (5). One past any of these, or a negative value,
    // makes EncodeStudentCode throw.
    for (const auto& c : tooWide) {
        SCOPED_TRACE(c.what);
        StudentCodeFields x = example();
        c.change(x);
        EXPECT_THROW(EncodeStudentCode(x), db::DbException);
    }
}

TEST(PupilCodeLayout, BuildingBlocks)
{
    // Zero gives an empty string rather than "0"; the padding then turns it into a field of zeros,
    // as the 16 zeros for days = 0 show.
    EXPECT_EQ(ToBinaryString(0), QString());
    EXPECT_EQ(ToBinaryString(600), u"1001011000"_s);
    EXPECT_EQ(PadLeftZeros(u"101"_s, 5), u"00101"_s);
    // Padding never shortens: a string already longer than the width comes back whole.
    EXPECT_EQ(PadLeftZeros(u"101101"_s, 5), u"101101"_s);
    EXPECT_EQ(BinaryStringToInt(u"0001100100"_s), 100u);
    EXPECT_EQ(BinaryStringToInt(QString()), 0u);
    // Traced: 11111 gives 'Y', 00001 gives '1', and the single leftover "1" is read as value 1,
    // giving '1'.
    EXPECT_EQ(BitsToCode(u"11111000011"_s), u"Y11"_s);   // the last group takes what remains

    const struct
    {
        QString full;
        QString familyMiddle;
        QString given;
    } names[] = {
        {u"Nguyễn Văn An"_s, u"Nguyễn Văn"_s, u"An"_s},
        {u"  Lê Thị Hoa  "_s, u"Lê Thị"_s, u"Hoa"_s},
        {u"An"_s, QString(), u"An"_s},
        {u"Trần Văn   Bình"_s, u"Trần Văn  "_s, u"Bình"_s},   // cut at the last blank only
        {QString(), QString(), QString()},
    };
    // Outer blanks are trimmed first, then the name is cut at its last blank. A single word has no
    // family-and-middle part, and blanks inside the part before the cut are kept as they stand.
    for (const auto& n : names) {
        SCOPED_TRACE(n.full.toStdString());
        EXPECT_EQ(GetFamilyMiddleName(n.full), n.familyMiddle);
        EXPECT_EQ(GetGivenName(n.full), n.given);
    }
}

TEST(PupilCodeLayout, LowerCaseVNLowersTcvn3Capitals)
{
    const QString upper = VietTextHelper::encode(u"ĐÔNG ÂU Ă Ê Ư Ơ"_s, VietTextHelper::TCVN3);
    EXPECT_EQ(LowerCaseVN(upper), VietTextHelper::encode(u"đông âu ă ê ư ơ"_s, VietTextHelper::TCVN3));
    const QString untouched = VietTextHelper::encode(u"đông 12 ễ ỏ"_s, VietTextHelper::TCVN3);
    EXPECT_EQ(LowerCaseVN(untouched), untouched);
    EXPECT_EQ(LowerCaseVN(QString()), QString());
}

// The generator against a copy of System.brx and a sample school-year
// database with a registration table.
class PupilCodesTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // Charset 3 and twelve pupils. The last test here decodes the codes of those twelve
        // pupils.
        writeSchool({.charset = 3, .pupils = 12});
        openSchoolConnections(3);
        // The registration table is made here so that codes can be held in it as well as in the
        // pupil list; its key compares case-insensitively.
        YearConnection.execute(u"CREATE TABLE exmDangKyThi (MaHocSinh TEXT(20) NOT NULL COLLATE NOCASE "
                               "PRIMARY KEY, MaNhom TEXT(2))"_s);
        // A random number of 100 matches example(), so codes generated here compare directly with
        // EncodeStudentCode(example()).
        pinRandom(4321, 100);
    }

    void TearDown() override
    {
        // An empty source is handed back so that the pinned draws end with this test.
        SetStudentCodeRandomSource({});
        DataFixture::TearDown();
    }

    // Random draws: `days` for the date field, `number` for the random number.
    static void pinRandom(quint32 days, quint32 number)
    {
        // Draws are told apart by their bound: a draw bounded by 1000 is the random number, and
        // any other bound is the date draw.
        SetStudentCodeRandomSource([days, number](quint32 bound) { return bound == 1000 ? number : days; });
    }

    void holdCodes(const StudentCodeFields& base, int from, int to, bool registration = false)
    {
        // Encodes one code for each counter in from..to, inclusive. Odd counters go to
        // registrations and even ones to the pupil list, unless registration is set, so the
        // generator must look in both tables.
        for (int counter = from; counter <= to; ++counter) {
            StudentCodeFields f = base;
            f.counter = counter;
            const QString code = EncodeStudentCode(f);
            // Alternate between the pupil list and the registrations.
            if (registration || counter % 2)
                YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh) VALUES (?)"_s, {code});
            else
                YearConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES (?, 'x')"_s, {code});
        }
    }

    static qint64 count(const QString& sql, const db::Params& params = {})
    {
        // Runs against the system database, where the name dictionaries live, not against the year
        // database.
        return SystemConnection.scalar(sql, params).toLongLong();
    }

    static QString tcvn3(const QString& unicode) { return VietTextHelper::encode(unicode, VietTextHelper::TCVN3); }
};

TEST_F(PupilCodesTest, MakesTheWorkedExampleFromTheDictionaries)
{
    // "hoàng" is STT 5 of rNamesVN, "anh" the third row of rFamilyNamesVN.
    const QString code = GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(2000, 5, 15));
    // The dictionary lookups give 5 and 3, so the result is exactly the worked example with
    // counter 0.
    EXPECT_EQ(code, u"DE48402H3340"_s);

    // The same name stored in TCVN3, in capitals, finds the same rows.
    DataCharset = VietTextHelper::TCVN3;
    EXPECT_EQ(GenerateStudentCode(YearConnection, tcvn3(u"HOÀNG ANH"_s), true, 1, QDate(2000, 5, 15)),
              u"DE48402H3340"_s);
}

TEST_F(PupilCodesTest, RaisesTheCounterPastHeldCodes)
{
    holdCodes(example(), 0, 4);
    // Counters 0 to 4 are held across the two tables, so the first free counter is 5 and the last
    // symbol is '5'.
    EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(2000, 5, 15)), u"DE48402H3345"_s);
}

TEST_F(PupilCodesTest, WhenEveryCounterIsTakenTriesTheSameDayIn2101)
{
    const struct
    {
        const char* what;
        QDate birth;
        QDate in2101;
    } cases[] = {
        {"15 May", QDate(2000, 5, 15), QDate(2101, 5, 15)},
        {"29 February runs on to 1 March", QDate(2008, 2, 29), QDate(2101, 3, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StudentCodeFields held = example();
        held.days = quint32(StudentCodeEpoch().daysTo(c.birth));
        // All 32 counters of the real birth date are held. In 2101, counters 0 to 2 are held in
        // registrations only, so the generator must land on counter 3 of the later date.
        holdCodes(held, 0, 31);
        StudentCodeFields next = held;
        // 2101 is not a leap year, so 29 February 2008 moves to the day after 28 February, which
        // is 1 March.
        next.days = quint32(StudentCodeEpoch().daysTo(c.in2101));
        holdCodes(next, 0, 2, true);
        next.counter = 3;
        EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, c.birth), EncodeStudentCode(next));
    }
}

TEST_F(PupilCodesTest, FailsWhenNoTriedCodeIsFree)
{
    // With a birth date: both passes taken.
    StudentCodeFields held = example();
    holdCodes(held, 0, 31);
    // The second pass (same day in 2101) is filled as well, with all 32 counters, so no code is
    // left to try.
    held.days = quint32(StudentCodeEpoch().daysTo(QDate(2101, 5, 15)));
    holdCodes(held, 0, 31, true);
    try {
        GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(2000, 5, 15));
        ADD_FAILURE() << "a code was made";
    } catch (const db::DbException& e) {
        // The failure carries the NoFreeStudentCode number, so callers can tell it apart from a
        // failed query.
        EXPECT_EQ(e.number(), NoFreeStudentCode);
    }

    // Without a birth date the random date is tried once.
    StudentCodeFields random = example();
    random.days = 4321;
    random.flag = false;
    // The flag is false here to match the false passed below. The pinned date draw gives 4321, and
    // a single full set of 32 counters on that date is enough to make the call throw.
    holdCodes(random, 0, 31);
    EXPECT_THROW(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, false, 1), db::DbException);
}

TEST_F(PupilCodesTest, WithoutAUsableBirthDateTheDateIsRandom)
{
    StudentCodeFields expected = example();
    expected.days = 4321;
    // An invalid date, a date before the epoch and a date past the last 16-digit day all fall back
    // to the pinned random date, 4321.
    for (const QDate& birth : {QDate(), QDate(1924, 12, 31), QDate(2104, 6, 7)}) {
        SCOPED_TRACE(birth.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, birth), EncodeStudentCode(expected));
    }
    // 1 January 1925 is day 0, the first usable date, so it is encoded rather than replaced.
    expected.days = 0;
    EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(1925, 1, 1)),
              EncodeStudentCode(expected));
    // 6 June 2104 is day 65535, the largest value the 16-digit field holds, so it is still used as
    // the birth date.
    expected.days = 65535;
    EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(2104, 6, 6)),
              EncodeStudentCode(expected));
}

TEST_F(PupilCodesTest, AddsNewNamePartsWithTheNextNumber)
{
    // A row without a name is not counted for rNamesVN, but is for the
    // positions of rFamilyNamesVN.
    SystemConnection.execute(u"INSERT INTO rNamesVN (STT, Name) VALUES (100000, NULL)"_s);
    SystemConnection.execute(
        u"INSERT INTO rFamilyNamesVN (STT, Name) SELECT MAX(STT) + 1, NULL FROM rFamilyNamesVN"_s);
    // The next family-and-middle number is the count of named rows plus one, not MAX(STT) plus
    // one. The STT 100000 row would push MAX far higher.
    const qint64 named = count(u"SELECT COUNT(Name) FROM rNamesVN"_s);
    // The given-name number is a position among all rows, so the unnamed row added above counts
    // and the next number is rows + 1.
    const qint64 givenRows = count(u"SELECT COUNT(*) FROM rFamilyNamesVN"_s);

    const struct
    {
        const char* what;
        QString fullName;
        QString familyMiddle;   // as stored: lower-case TCVN3
        QString given;
    } cases[] = {
        {"new parts", u"Khổng Minh Zụy"_s, tcvn3(u"khổng minh"_s), tcvn3(u"zụy"_s)},
        {"one-word name", u"Ơrê"_s, QString(), tcvn3(u"ơrê"_s)},
        {"quotes in the name", u"O'Brien Mai'a"_s, u"o'brien"_s, u"mai'a"_s},
        {"blanks kept before the cut", u"Đào  Thị   Xíu"_s, tcvn3(u"đào  thị  "_s), tcvn3(u"xíu"_s)},
    };
    qint64 addedFamily = 0;
    qint64 addedGiven = 0;
    // Each case brings one new part into each dictionary. The expected numbers therefore rise by
    // one per case in both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString first = GenerateStudentCode(YearConnection, c.fullName, false, 1, QDate(2009, 9, 1));
        ++addedFamily;
        ++addedGiven;
        // The family-and-middle part is stored lower-cased in TCVN3. The quote case shows that
        // apostrophes pass through unchanged as query parameters.
        EXPECT_EQ(count(u"SELECT STT FROM rNamesVN WHERE Name = ?"_s, {c.familyMiddle}), named + addedFamily);
        EXPECT_EQ(count(u"SELECT STT FROM rFamilyNamesVN WHERE Name = ?"_s, {c.given}), givenRows + addedGiven);

        StudentCodeFields f;
        f.days = quint32(StudentCodeEpoch().daysTo(QDate(2009, 9, 1)));
        f.value = 1;
        f.familyMiddleNumber = quint32(named + addedFamily);
        f.givenNumber = quint32(givenRows + addedGiven);
        f.randomNumber = 100;
        EXPECT_EQ(first, EncodeStudentCode(f));

        // A second call finds both parts and adds nothing.
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh) VALUES (?)"_s, {first});
        f.counter = 1;
        EXPECT_EQ(GenerateStudentCode(YearConnection, c.fullName, false, 1, QDate(2009, 9, 1)), EncodeStudentCode(f));
        EXPECT_EQ(count(u"SELECT COUNT(Name) FROM rNamesVN"_s), named + addedFamily);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM rFamilyNamesVN"_s), givenRows + addedGiven);
    }
}

TEST_F(PupilCodesTest, GivenNamesAreNumberedByPositionNotByStt)
{
    // Gaps in STT: the number is the position among the rows.
    SystemConnection.execute(u"DELETE FROM rFamilyNamesVN WHERE STT IN (1, 2)"_s);
    StudentCodeFields expected = example();
    expected.givenNumber = 1;   // "anh" is now the first row
    EXPECT_EQ(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, 1, QDate(2000, 5, 15)),
              EncodeStudentCode(expected));
}

TEST_F(PupilCodesTest, AReadOnlyDictionaryStillGivesACode)
{
    SystemConnection.close();
    // On a read-only system database the new parts cannot be stored. The code still uses count + 1
    // for each part, and the dictionary does not grow.
    SystemConnection = db::Connection::open(systemDbPath(), db::Connection::OpenMode::ReadOnly);
    const qint64 named = count(u"SELECT COUNT(Name) FROM rNamesVN"_s);
    const qint64 givenRows = count(u"SELECT COUNT(*) FROM rFamilyNamesVN"_s);
    StudentCodeFields expected = example();
    expected.familyMiddleNumber = quint32(named + 1);
    expected.givenNumber = quint32(givenRows + 1);
    EXPECT_EQ(GenerateStudentCode(YearConnection, u"Zơ Zụy"_s, true, 1, QDate(2000, 5, 15)),
              EncodeStudentCode(expected));
    EXPECT_EQ(count(u"SELECT COUNT(Name) FROM rNamesVN"_s), named);
}

TEST_F(PupilCodesTest, FailedQueriesReachTheCaller)
{
    const struct
    {
        const char* what;
        std::function<void()> change;
        // Defaults to 1. Only the out-of-range case overrides it, with 64, one past the 6-digit
        // value field.
        int value = 1;
    } cases[] = {
        {"no registration table", [] { YearConnection.execute(u"DROP TABLE exmDangKyThi"_s); }},
        {"no dictionary", [] { SystemConnection.execute(u"DROP TABLE rNamesVN"_s); }},
        {"value out of range", [] {}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two changes drop a table the generator reads, so its query error must surface
        // as a DbException.
        c.change();
        EXPECT_THROW(GenerateStudentCode(YearConnection, u"Hoàng Anh"_s, true, c.value, QDate(2000, 5, 15)),
                     db::DbException);
    }
}

TEST_F(PupilCodesTest, TheSampleSchoolCodesAreInTheProgramsLayout)
{
    db::Statement pupils(SchoolConnection, u"SELECT Mahocsinh, Ngaysinh, Gioitinh FROM mDSHocsinh"_s);
    int seen = 0;
    while (pupils.step()) {
        const QString code = pupils.value(0).toString();
        SCOPED_TRACE(code.toStdString());
        ASSERT_EQ(code.size(), 12);
        QString digits;
        // Each symbol's position in the alphabet is written as five binary digits, rebuilding the
        // 60-digit string.
        for (QChar symbol : code) {
            ASSERT_GE(CodeAlphabet().indexOf(symbol), 0);
            digits += PadLeftZeros(ToBinaryString(quint64(CodeAlphabet().indexOf(symbol))), 5);
        }
        const QDate birth = QDate::fromString(pupils.value(1).toString(), Qt::ISODate);
        // The first 16 digits must equal the day count from the epoch to the stored birth date.
        EXPECT_EQ(BinaryStringToInt(digits.left(16)), quint64(StudentCodeEpoch().daysTo(birth)));
        // Digit 16 is set exactly when Gioitinh is non-zero.
        EXPECT_EQ(digits.at(16) == u'1', pupils.value(2).toInt() != 0);
        // Digits 17 to 22 hold the value field, which is 1 for every sample pupil.
        EXPECT_EQ(digits.mid(17, 6), u"000001"_s);
        ++seen;
    }
    EXPECT_EQ(seen, 12);
}

} // namespace
