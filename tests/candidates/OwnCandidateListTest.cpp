/*
 * Tests the own candidate list at two levels. Pure helpers number the rows after an import and
 * decide whether a list can and needs to be saved. ReadCandidates and SaveList run against
 * NHDSHSFixture's exam of entered candidates. The store tests cover a quoted group code, names and
 * keys cut to length, the date part of new codes, and a failure anywhere writing nothing. They
 * also check that a whole import gets the codes that generating and inserting one row at a time
 * gives. Tests that fix the random draw rely on TearDown to reset it.
 */
#include "NHDSHSFixture.h"

#include "candidates/OwnCandidateList.h"
#include "data/PupilCodes.h"
#include "platform/db/DbError.h"
#include "platform/text/VietTextHelper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using owncandidates::ListRow;

namespace {

// The added rows continue from the last shown row before them; rows hidden
// as deleted are passed over, and every row before the import keeps its
// number.
TEST(OwnCandidateListNumbering, AddedRowsContinueTheShownList)
{
    // numbers are the shown texts, hidden marks rows hidden as deleted, and rowsBefore counts the
    // rows before the import. Rows from that index on are the added ones.
    const struct
    {
        const char* what;
        QStringList numbers;
        QList<bool> hidden;
        int rowsBefore;
        QStringList expected;
    } cases[] = {
        {"three added after two",
         {u"1"_s, u"2"_s, {}, {}, {}},
         {false, false, false, false, false},
         2,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
        {"into an empty list", {{}, {}}, {false, false}, 0, {u"1"_s, u"2"_s}},
        {"the last row before them deleted",
         {u"1"_s, u"2"_s, u"2"_s, {}},
         {false, false, true, false},
         3,
         {u"1"_s, u"2"_s, u"2"_s, u"3"_s}},
        {"every row before them deleted", {u"1"_s, u"1"_s, {}}, {true, true, false}, 2, {u"1"_s, u"1"_s, u"1"_s}},
        {"a row before them without a number", {u"x"_s, {}}, {false, false}, 1, {u"x"_s, u"1"_s}},
        {"a row before them numbered 0 or below", {u"-3"_s, {}}, {false, false}, 1, {u"-3"_s, u"1"_s}},
        {"nothing added", {u"1"_s, u"2"_s}, {false, false}, 2, {u"1"_s, u"2"_s}},
        {"added rows bring numbers of their own",
         {u"1"_s, u"9"_s, u"9"_s},
         {false, false, false},
         1,
         {u"1"_s, u"2"_s, u"3"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Traced from the third case: row 2 is hidden, so the added row continues from row 1's "2"
        // and gets "3", while the hidden row keeps its own "2". A text that is no number, or 0 or
        // below, restarts at 1.
        EXPECT_EQ(owncandidates::NumberAfterImport(c.numbers, c.hidden, c.rowsBefore), c.expected);
    }
}

// FirstUnnamedRow counts rows from 1 and returns 0 when none is unnamed; a name of only spaces
// counts as none.
TEST(OwnCandidateListSave, RefusesTheFirstUnnamedRowAndSeesWhetherThereIsWork)
{
    ListRow named{.code = u"A1"_s, .name = u"An"_s};
    ListRow blank{.name = u"  "_s, .changed = true};
    ListRow deletedBlank{.code = u"A2"_s, .deleted = true};
    EXPECT_EQ(owncandidates::FirstUnnamedRow({named, blank}), 2);
    EXPECT_EQ(owncandidates::FirstUnnamedRow({deletedBlank, named}), 0); // a deleted row needs no name
    // An unchanged named row is no work. A deleted row with a code is, but a deleted row without a
    // code was never stored.
    EXPECT_FALSE(owncandidates::HasWorkToSave({named}));
    EXPECT_TRUE(owncandidates::HasWorkToSave({named, deletedBlank}));
    EXPECT_FALSE(owncandidates::HasWorkToSave({ListRow{.name = u"Mới"_s, .deleted = true}})); // never stored
    EXPECT_TRUE(owncandidates::HasWorkToSave({ListRow{.name = u"Mới"_s, .changed = true}}));
}

class OwnCandidateListStore : public testsupport::NHDSHSFixture
{
protected:
    void TearDown() override
    {
        // The source is reset to empty so a fixed draw set by one test does not reach the next.
        SetStudentCodeRandomSource({});
        NHDSHSFixture::TearDown();
    }

    // where is pasted into the SQL as written, so callers pass a whole condition, and the default
    // "1" counts every row.
    static qint64 count(const QString& where = u"1"_s)
    {
        return YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi WHERE "_s + where).toLongLong();
    }

    // The date field of a pupil code: its first 16 binary digits.
    static quint64 datePart(const QString& code)
    {
        // Each symbol stands for its index in CodeAlphabet written as 5 binary digits. The digits
        // are joined and the first 16 are read back as a number.
        QString digits;
        for (QChar symbol : code)
            digits += PadLeftZeros(ToBinaryString(quint64(CodeAlphabet().indexOf(symbol))), 5);
        return BinaryStringToInt(digits.left(16));
    }
};

// A group code with a quote is read and written as a value, and a save
// deletes, updates and adds in one go.
TEST_F(OwnCandidateListStore, ReadsAndSavesAGroupWhoseCodeHasAQuote)
{
    const QString group = u"O'1"_s;
    addGroup(group, u"Nhóm O'1"_s);
    addGroup(u"02"_s, u"Nhóm 2"_s);
    // Candidates Q1–Q3 go into the quoted group and B1–B2 into group 02, which must come through
    // the save untouched.
    addCandidates(group, u"Q"_s, u"Quý"_s, 3);
    addCandidates(u"02"_s, u"B"_s, u"Bình"_s, 2);

    const QList<owncandidates::Candidate> read = owncandidates::ReadCandidates(YearConnection, group);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0).code, u"Q1"_s);
    // Q2 was born on 2 January 2010, shown day first, and as an even-numbered fixture candidate
    // has gender -1, which reads as male; Q1 has 0.
    EXPECT_EQ(owncandidates::BirthText(read.at(1).birth), u"02/01/2010"_s);
    EXPECT_TRUE(read.at(1).male);
    EXPECT_FALSE(read.at(0).male);

    QList<ListRow> rows;
    for (const owncandidates::Candidate& c : read)
        rows << ListRow{c.code, c.name, owncandidates::BirthText(c.birth), c.male, c.sortKey};
    rows[0].deleted = true;
    rows[1].name = u"Quý đổi"_s;
    rows[1].changed = true;
    rows << ListRow{.name = u"Nguyễn Văn Mới"_s, .birth = u"05/06/2011"_s, .male = true, .changed = true};
    // SaveList returns one code per row: empty for the deleted Q1, the same code for the renamed
    // Q2, and a new 12-symbol code for the added row.
    const QStringList codes = owncandidates::SaveList(YearConnection, group, rows, 3);

    ASSERT_EQ(codes.size(), 4);
    EXPECT_TRUE(codes.at(0).isEmpty());
    EXPECT_EQ(codes.at(1), u"Q2"_s);
    EXPECT_EQ(codes.at(3).size(), 12);
    EXPECT_EQ(YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi WHERE MaHocSinh = 'Q1'"_s).toInt(), 0);
    EXPECT_EQ(YearConnection.scalar(u"SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'Q2'"_s).toString(),
              u"Quý đổi"_s);
    // The group holds Q2, Q3 and the added candidate, whose code is only known from the returned
    // list, so it is searched for.
    const QList<owncandidates::Candidate> after = owncandidates::ReadCandidates(YearConnection, group);
    ASSERT_EQ(after.size(), 3);
    const auto added = std::find_if(after.cbegin(), after.cend(), [&](const auto& c) { return c.code == codes.at(3); });
    ASSERT_NE(added, after.cend());
    EXPECT_EQ(added->name, u"Nguyễn Văn Mới"_s);
    EXPECT_EQ(owncandidates::BirthText(added->birth), u"05/06/2011"_s);
    EXPECT_TRUE(added->male);
    EXPECT_FALSE(added->sortKey.isEmpty());
    EXPECT_EQ(storedNames(u"02"_s).size(), 2); // the other group untouched
}

// Names are stored trimmed and cut to 40 characters, keys cut to 45, a
// missing key made from the name; an emptied birth date stores none.
TEST_F(OwnCandidateListStore, StoresNamesAndKeysWithinTheirLengths)
{
    addGroup(u"G"_s, u"Nhóm G"_s);
    addCandidates(u"G"_s, u"G"_s, u"Gia"_s, 1);
    // Two spaces and 50 letters are trimmed to 50 and then cut to 40. The 60-letter key is cut to
    // 45. G1's row gives no birth text, so the fixture's birth date is cleared.
    const QString longName = u"  "_s + QString(50, u'n');
    const QList<ListRow> rows{
        {.code = u"G1"_s, .name = longName, .sortKey = QString(60, u'k'), .changed = true},
        {.name = u"Lê Thị Hoa"_s, .changed = true},
    };
    const QStringList codes = owncandidates::SaveList(YearConnection, u"G"_s, rows, 3);
    db::Statement s(YearConnection, u"SELECT Hoten, HotenIndex, Ngaysinh FROM exmDangKyThi WHERE MaHocSinh = ?"_s);
    s.bindAll({u"G1"_s});
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toString(), QString(40, u'n'));
    EXPECT_EQ(s.value(1).toString(), QString(45, u'k'));
    EXPECT_TRUE(s.value(2).isNull()) << "the emptied birth date";
    s.reset();
    s.bindAll({codes.at(1)});
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toString(), u"Lê Thị Hoa"_s);
    // The row without a key gets SortKeyOf its name, with the same 3 that SaveList was given.
    EXPECT_EQ(s.value(1).toString(), owncandidates::SortKeyOf(u"Lê Thị Hoa"_s, 3));
    EXPECT_FALSE(s.value(1).toString().isEmpty());
    EXPECT_LE(s.value(1).toString().size(), 45);
}

// A new candidate's code takes its date part from the birth date, or from
// the random draw when it has none.
TEST_F(OwnCandidateListStore, ANewCodeDatesFromTheBirthDateOrAtRandom)
{
    addGroup(u"G"_s, u"Nhóm G"_s);
    // The draw returns 7 for a bound of 1000 and 4321 for any other bound. So a code without a
    // birth date carries 4321 as its date part, and one with a date carries the days since
    // StudentCodeEpoch.
    SetStudentCodeRandomSource([](quint32 bound) { return bound == 1000 ? 7u : 4321u; });
    const struct
    {
        QString birth;
        quint64 days;
    } cases[] = {
        {QString(), 4321},
        {u"15/05/2000"_s, quint64(StudentCodeEpoch().daysTo(QDate(2000, 5, 15)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birth.toStdString());
        const QStringList codes = owncandidates::SaveList(
            YearConnection, u"G"_s, {ListRow{.name = u"Phạm Minh"_s, .birth = c.birth, .changed = true}}, 3);
        ASSERT_EQ(codes.size(), 1);
        EXPECT_EQ(datePart(codes.first()), c.days);
        // Ngaysinh stays null only for the row saved without a birth text.
        EXPECT_EQ(
            YearConnection.scalar(u"SELECT Ngaysinh IS NULL FROM exmDangKyThi WHERE MaHocSinh = ?"_s, {codes.first()})
                .toInt(),
            c.birth.isEmpty() ? 1 : 0);
    }
}

// Whatever fails part-way, nothing of the save is written: not the
// deletions and changes before the failing row, nor the rows after it.
TEST_F(OwnCandidateListStore, AFailureWritesNothing)
{
    addGroup(u"G"_s, u"Nhóm G"_s);
    addCandidates(u"G"_s, u"G"_s, u"Gia"_s, 3);
    // The trigger refuses any insert named 'Loi', so the failing case's row fails only after the
    // deletion of G1 and the renaming of G2 have been sent.
    YearConnection.execute(u"CREATE TRIGGER NoLoi BEFORE INSERT ON exmDangKyThi WHEN NEW.Hoten = 'Loi' "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    const ListRow deleted{.code = u"G1"_s, .name = u"Gia 1"_s, .deleted = true};
    const ListRow renamed{.code = u"G2"_s, .name = u"Gia hai"_s, .changed = true};
    const ListRow added{.name = u"Mới"_s, .changed = true};
    const struct
    {
        const char* what;
        ListRow failing;
    } cases[] = {
        {"a row the database refuses", ListRow{.name = u"Loi"_s, .changed = true}},
        {"a birth date that is no date", ListRow{.name = u"Hà"_s, .birth = u"31/02/2000"_s, .changed = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(owncandidates::SaveList(YearConnection, u"G"_s, {deleted, renamed, c.failing, added}, 3),
                     db::DbException);
        // After either failure, the three rows, G1 and G2's old name "Gia 2" are all still there.
        EXPECT_EQ(count(), 3);
        EXPECT_EQ(count(u"MaHocSinh = 'G1'"_s), 1);
        EXPECT_EQ(count(u"Hoten = 'Gia 2'"_s), 1);
    }
}

// An import of many rows gets the codes that making and storing one code
// after another gives: past held codes with gaps (one held in small letters),
// into a code a deleted row frees, with name parts the dictionaries learn on
// the way, one of them moving a known given name's position.
TEST_F(OwnCandidateListStore, AnImportGetsTheCodesOfTheRowByRowRule)
{
    addGroup(u"G"_s, u"Nhóm G"_s);
    SetStudentCodeRandomSource([](quint32 bound) { return bound == 1000 ? 7u : 4321u; });
    const QString name = u"Hoàng Anh"_s;
    const QString birth = u"15/05/2000"_s;
    const QDate birthDate(2000, 5, 15);
    QString stem;
    {
        db::Transaction probe(YearConnection);
        // The last symbol of a generated code is its counter, so chopping it gives the stem that
        // the code for this name, gender and birth date shares.
        stem = GenerateStudentCode(YearConnection, name, true, 1, birthDate).chopped(1);
    }
    const auto withCounter = [&](int counter) -> QString { return stem + CodeAlphabet().at(counter); };
    // Counters 0 and 10 are held by school pupils, 10 in small letters, and 1 and 3 by candidates.
    // So the first two rows should get 2 and 4, and the deleted row frees 3 for the next one.
    YearConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES (?, 'x'), (?, 'y')"_s,
                           {withCounter(0), withCounter(10).toLower()});
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES (?, 'G', 'a'), (?, 'G', 'b')"_s,
                           {withCounter(1), withCounter(3)});
    // a gap before the last given name: a name added takes a number below it and moves its position
    SystemConnection.execute(u"DELETE FROM rFamilyNamesVN WHERE STT BETWEEN (SELECT MAX(STT) - 3 FROM "
                             u"rFamilyNamesVN) AND (SELECT MAX(STT) - 1 FROM rFamilyNamesVN)"_s);
    // The given name with the highest STT is read in TCVN3 and converted to DataCharset, the form
    // the rows are written in.
    const QString lastGiven = VietTextHelper::Convert(
        SystemConnection.scalar(u"SELECT Name FROM rFamilyNamesVN ORDER BY STT DESC LIMIT 1"_s).toString(),
        VietTextHelper::TCVN3, DataCharset);

    // Rows 12 and 14 repeat one name, and only row 13's unknown name, learned on the way, comes
    // between them.
    const ListRow same{.name = name, .birth = birth, .male = true, .changed = true};
    const ListRow last{.name = u"Trần "_s + lastGiven, .birth = birth, .changed = true};
    const ListRow unknown{.name = u"Khổng Minh Zụy"_s, .changed = true};
    QList<ListRow> rows{same, same, ListRow{.code = withCounter(3), .name = u"b"_s, .deleted = true}};
    for (int i = 0; i < 9; ++i)
        rows << same;
    rows << last << unknown << last << unknown;

    QStringList expected;
    {
        // The expected codes are worked out row by row inside transaction scopes on both
        // connections. A deleted row adds an empty code, as SaveList returns for it.
        db::Transaction year(YearConnection);
        db::Transaction system(SystemConnection);
        for (const ListRow& row : rows) {
            if (row.deleted) {
                YearConnection.execute(u"DELETE FROM exmDangKyThi WHERE MaHocSinh = ?"_s, {row.code});
                expected << QString();
                continue;
            }
            expected << GenerateStudentCode(YearConnection, row.name, row.male, 1,
                                            owncandidates::BirthValue(row.birth).toDate());
            YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom) VALUES (?, 'G')"_s,
                                   {expected.last()});
        }
    }
    ASSERT_EQ(expected.mid(0, 2), (QStringList{withCounter(2), withCounter(4)}));
    ASSERT_EQ(expected.at(3), withCounter(3)) << "the freed code";
    ASSERT_FALSE(expected.contains(withCounter(10)));
    ASSERT_NE(expected.at(12).mid(7, 2), expected.at(14).mid(7, 2)) << "the given name's position moved";

    // Given the same rows and DataCharset, SaveList must give exactly the codes of the row-by-row
    // run.
    EXPECT_EQ(owncandidates::SaveList(YearConnection, u"G"_s, rows, DataCharset), expected);
}

} // namespace
