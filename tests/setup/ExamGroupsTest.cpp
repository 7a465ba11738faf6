// The group rules without the window: the code of a new group, the checks of
// an entry, and creating, editing and deleting groups in the database.
#include "setup/ExamGroups.h"

#include "GroupListFixture.h"
#include "platform/db/DbError.h"
#include "platform/text/VietTextHelper.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace examgroups;

namespace {

// Wraps each UTF-16 literal in a QVariant string, so the codes look like text read from the group
// table's code column.
QList<QVariant> texts(std::initializer_list<const char16_t*> codes)
{
    QList<QVariant> out;
    for (const char16_t* c : codes)
        out << QString::fromUtf16(c);
    return out;
}

} // namespace

// NextGroupCode takes the largest stored code plus one, padded to two digits, and gives nothing
// once that would pass 99. For example, {"05","01","02"} has a largest code of 5, so the next code
// is "06".
TEST(ExamGroupCodeTest, NextCodeIsTheHighestPlusOneInTwoDigits)
{
    struct Case
    {
        QList<QVariant> stored;
        std::optional<QString> next;
    };
    // "9" and the number 11 are read by value, so they give "10" and "12". "150" and "255" are
    // read as byte values, and their successors pass 99, so no code is given.
    const Case cases[] = {
        {{}, u"01"_s},
        {texts({u"01", u"02", u"05"}), u"06"_s}, // gaps are not filled
        {texts({u"01", u"02"}), u"03"_s},        // 05 deleted: 03
        {texts({u"05", u"01", u"02"}), u"06"_s}, // in any order
        {texts({u"9"}), u"10"_s},                // a code stored short
        {{QVariant(11)}, u"12"_s},               // a code stored as a number
        {texts({u"00"}), u"01"_s},
        {texts({u"98"}), u"99"_s},             // the 99th code is still given
        {texts({u"01", u"99"}), std::nullopt}, // the one after 99 is not
        {texts({u"150"}), std::nullopt},       // nor after a longer code read as a byte
        {texts({u"255"}), std::nullopt},
    };
    // The list size is streamed only to show which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(NextGroupCode(c.stored), c.next) << c.stored.size();
}

TEST(ExamGroupCodeTest, ACodeThatIsNoByteIsAnError)
{
    // "AB" is no number, "256" and "-1" fall outside a byte, and a null variant holds nothing.
    // Each of them throws db::DbException, even beside a valid "01".
    for (const QVariant& bad : {QVariant(u"AB"_s), QVariant(u"256"_s), QVariant(u"-1"_s), QVariant()})
        EXPECT_THROW(NextGroupCode({u"01"_s, bad}), db::DbException) << bad.toString().toStdString();
}

// CheckGroupEntry reports the first missing field in the order name, subjects, rooms, and a field
// of spaces counts as missing. "0" counts as given, so zero subjects and zero rooms pass.
TEST(ExamGroupEntryTest, ChecksInOrderAndAcceptsZeroCounts)
{
    struct Case
    {
        GroupEntry entry;
        EntryCheck check;
    };
    const Case cases[] = {
        {{u""_s, u"   "_s, u""_s, u""_s}, EntryCheck::MissingName},
        {{u""_s, u"Khối 10"_s, u" "_s, u""_s}, EntryCheck::MissingSubjects},
        {{u""_s, u"Khối 10"_s, u"3"_s, u"  "_s}, EntryCheck::MissingRooms},
        {{u""_s, u"Khối 10"_s, u"0"_s, u"0"_s}, EntryCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckGroupEntry(c.entry), c.check) << c.entry.name.toStdString();
}

TEST(ExamGroupEntryTest, ValuesAreTrimmedWithABlankSymbolAsNull)
{
    // ValuesOfEntry trims every field. A symbol that is blank after trimming becomes a null
    // QVariant, and the counts are read as integers.
    const GroupValues v = ValuesOfEntry({u"  "_s, u"  Khối 10 "_s, u" 4"_s, u"12 "_s}, 3);
    EXPECT_EQ(v.name, QVariant(u"Khối 10"_s));
    EXPECT_TRUE(v.symbol.isNull());
    EXPECT_EQ(v.subjects.toInt(), 4);
    EXPECT_EQ(v.rooms.toInt(), 12);
    EXPECT_EQ(ValuesOfEntry({u" A1"_s, u"x"_s, u"0"_s, u"0"_s}, 3).symbol, QVariant(u"A1"_s));
    // the name is stored in the data character set
    EXPECT_EQ(ValuesOfEntry({{}, u"Khối"_s, u"1"_s, u"1"_s}, 1).name, QVariant(VietTextHelper::encode(u"Khối"_s, 1)));
}

TEST(ExamGroupSymbolTest, LettersAndDigitsOnly)
{
    // IsSymbolCharacter accepts only ASCII letters and digits. Accented letters, the dotless i,
    // the sharp s, space, dash, underscore and quote are all refused.
    for (const QChar c : u"AZaz09"_s)
        EXPECT_TRUE(IsSymbolCharacter(c)) << int(c.unicode());
    for (const QChar c : u"- _áÁđ\u0131\u00DF'"_s)
        EXPECT_FALSE(IsSymbolCharacter(c)) << int(c.unicode());
}

class ExamGroupsDbTest : public testsupport::GroupListFixture
{
};

// The fixture empties the registration, subject-assignment and group tables in SetUp, so only
// these three groups exist.
TEST_F(ExamGroupsDbTest, CodesAfterDeletions)
{
    for (const QString& code : {u"01"_s, u"02"_s, u"05"_s})
        addGroup(code, QString(u"Nhóm "_s + code));
    const GroupValues values = ValuesOfEntry({{}, u"Mới"_s, u"3"_s, u"2"_s}, 3);
    std::optional<ExamGroup> added = InsertExamGroup(YearConnection, values);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->code.toString(), u"06"_s);

    // After 06 and 05 are deleted the largest code is 02, so the next insert gets "03". That code
    // comes from the new maximum, not from filling the gap.
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"06"_s), DeleteResult::Deleted);
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"05"_s), DeleteResult::Deleted);
    added = InsertExamGroup(YearConnection, values);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->code.toString(), u"03"_s);
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s, u"03"_s}));
}

TEST_F(ExamGroupsDbTest, TheHundredthGroupIsRefusedAndNothingWritten)
{
    // Writes 98 groups, "01" to "98", zero-padded by arg(i, 2, 10, '0').
    for (int i = 1; i <= 98; ++i)
        addGroup(u"%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"Nhóm"_s);
    const GroupValues values = ValuesOfEntry({{}, u"Mới"_s, u"3"_s, u"2"_s}, 3);
    const std::optional<ExamGroup> ninetyNinth = InsertExamGroup(YearConnection, values);
    ASSERT_TRUE(ninetyNinth);
    EXPECT_EQ(ninetyNinth->code.toString(), u"99"_s);
    // After "99", InsertExamGroup returns nullopt and writes no row, so 99 codes remain and the
    // last one is "99".
    EXPECT_FALSE(InsertExamGroup(YearConnection, values));
    EXPECT_EQ(codes().size(), 99);
    EXPECT_EQ(codes().constLast(), u"99"_s);
}

TEST_F(ExamGroupsDbTest, WritesAreBoundAndEditKeepsTheCode)
{
    addGroup(u"01"_s, u"Lớp 10A'1"_s);
    const GroupValues values = ValuesOfEntry({u"B"_s, u"Nhóm '); DROP TABLE exmDSnhom; --"_s, u"0"_s, u"7"_s}, 3);
    // UpdateExamGroup returns the number of rows it changed. It gives 1 for code 01, and 0 for the
    // absent 02, for which it adds no row.
    EXPECT_EQ(UpdateExamGroup(YearConnection, u"01"_s, values), 1);
    EXPECT_EQ(UpdateExamGroup(YearConnection, u"02"_s, values), 0);
    // The quote and the statement text in the name are stored exactly as typed, because the values
    // are bound. The table still holds only code 01.
    EXPECT_EQ(column(u"01"_s, u"TenNhom"_s).toString(), u"Nhóm '); DROP TABLE exmDSnhom; --"_s);
    EXPECT_EQ(column(u"01"_s, u"GP"_s).toString(), u"B"_s);
    EXPECT_EQ(column(u"01"_s, u"SLMonthi"_s).toInt(), 0);
    EXPECT_EQ(column(u"01"_s, u"SLPhongthi"_s).toInt(), 7);
    EXPECT_EQ(codes(), QStringList{u"01"_s});
}

TEST_F(ExamGroupsDbTest, AGroupInUseIsNotDeleted)
{
    addGroup(u"01"_s, u"Có môn"_s);
    addGroup(u"02"_s, u"Có học sinh"_s);
    addGroup(u"03"_s, u"Cả hai"_s);
    // Group 01 has a subject, 02 has a candidate, and 03 has both.
    YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'TOAN'), ('03', 'VAN')"_s);
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom) VALUES ('HS1', '02'), ('HS2', '03')"_s);
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"01"_s), DeleteResult::HasSubjects);
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"02"_s), DeleteResult::HasCandidates);
    // Subjects are checked before candidates, so group 03 reports HasSubjects.
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"03"_s), DeleteResult::HasSubjects);
    EXPECT_EQ(DeleteExamGroup(YearConnection, u"04"_s), DeleteResult::NotFound);
    // No refused delete removes anything, and a missing code gives NotFound.
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s, u"03"_s}));
}
