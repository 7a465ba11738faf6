/*
 * Tests candidate numbering in two layers. The pure tests cover the width rule, how a number is
 * put together from symbol, prefix and position, and the parsed sort text ordering a list; each
 * runs a table of cases. The data tests use DanhSBDFixture's school-year database: they add groups
 * and candidates, call LoadCandidates, ReadPrefix or StoreNumbers, and read rows back with the
 * fixture's stored(). The store tests check that a clash with another group, a failed row or a
 * cancel leaves every number as it was and leaves no transaction open.
 */
#include "DanhSBDFixture.h"

#include "candidates/CandidateNumbers.h"
#include "common/Progress.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace candidatenumbers;

namespace {

// The expected widths show when a typed width is kept. Symbol "AB", prefix "XYZ" and width 5 make
// 10 characters and keep width 5, while width 6 makes 11 and gives 0. Ten candidates at width 1
// also give 0, since "10" needs two digits. An empty or "0" width, or no fixed width, gives 0.
// With no candidates the typed 3 is kept.
TEST(CandidateNumberShape, WidthRuleAndNumbers)
{
    struct Case
    {
        const char* what;
        bool fixed;
        QString typed;
        QString symbol;
        QString prefix;
        qsizetype count;
        int width;
        QString first;
        QString last;
    };
    // Each case gives the expected width and the first and last numbers of a list of count numbers
    // in the default NumberFormat.
    const Case cases[] = {
        {"9 at width 2 are padded", true, u"2"_s, {}, {}, 9, 2, u"01"_s, u"09"_s},
        {"10 at width 1 stay unpadded", true, u"1"_s, {}, {}, 10, 0, u"1"_s, u"10"_s},
        {"10 at width 2 are padded", true, u"2"_s, {}, {}, 10, 2, u"01"_s, u"10"_s},
        {"AB + XYZ at 6 pass ten characters", true, u"6"_s, u"AB"_s, u"XYZ"_s, 3, 0, u"ABXYZ1"_s, u"ABXYZ3"_s},
        {"AB + XYZ at 5 fill ten characters", true, u"5"_s, u"AB"_s, u"XYZ"_s, 3, 5, u"ABXYZ00001"_s, u"ABXYZ00003"_s},
        {"no fixed width", false, u"5"_s, u"A1"_s, u"K"_s, 12, 0, u"A1K1"_s, u"A1K12"_s},
        {"width left empty", true, QString(), u"A1"_s, u"K"_s, 3, 0, u"A1K1"_s, u"A1K3"_s},
        {"width 0 typed", true, u"0"_s, u"A1"_s, u"K"_s, 3, 0, u"A1K1"_s, u"A1K3"_s},
        {"no candidate", true, u"3"_s, u"A1"_s, u"K"_s, 0, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The width this returns, not the typed one, goes to NumberList, so a width of 0 gives
        // unpadded numbers such as "10".
        const int width = EffectiveWidth(c.fixed, c.typed, c.symbol, c.prefix, c.count);
        EXPECT_EQ(width, c.width);
        const QStringList numbers = NumberList(c.count, width, NumberFormat{}, c.symbol, c.prefix);
        // ASSERT stops the case here, so first() and last() are never read on a list of the wrong
        // size, including the empty list of the no-candidate case.
        ASSERT_EQ(numbers.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(numbers.first(), c.first);
            EXPECT_EQ(numbers.last(), c.last);
        }
    }
}

TEST(CandidateNumberShape, SwitchedOffSymbolStillCountsInTheLengthTest)
{
    // AB + XYZ + 6 is 11 even when the symbol is left out of the number.
    const int width = EffectiveWidth(true, u"6"_s, u"AB"_s, u"XYZ"_s, 5);
    EXPECT_EQ(width, 0);
    // With width 0 from the length test, position "1" stays unpadded, and withSymbol false leaves
    // "AB" out while the prefix stays, giving "XYZ1".
    EXPECT_EQ(
        CreatSBD(u"1"_s, width, {.symbolFirst = true, .withSymbol = false, .withPrefix = true}, u"AB"_s, u"XYZ"_s),
        u"XYZ1"_s);
}

// NumberFormat's three flags are, in order, symbolFirst, withSymbol and withPrefix. With symbol
// "A1" and prefix "K", {false, true, true} puts the prefix first ("KA17"). The position is padded
// to the width only when it is above 0: "7" at width 3 gives "007". FormatPattern writes the same
// order as [GP] for the symbol, [PREFIX] and [AUTO] for the position.
TEST(CandidateNumberShape, OrderAndPiecesOfTheNumber)
{
    struct Case
    {
        NumberFormat format;
        QString position;
        int width;
        QString number;
        QString pattern;
    };
    const Case cases[] = {
        {{true, true, true}, u"7"_s, 3, u"A1K007"_s, u"[GP][PREFIX][AUTO]"_s},
        {{false, true, true}, u"7"_s, 0, u"KA17"_s, u"[PREFIX][GP][AUTO]"_s},
        {{true, true, false}, u"12"_s, 0, u"A112"_s, u"[GP][AUTO]"_s},
        {{true, false, true}, u"12"_s, 0, u"K12"_s, u"[PREFIX][AUTO]"_s},
        {{false, false, false}, u"12"_s, 4, u"0012"_s, u"[AUTO]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        EXPECT_EQ(CreatSBD(c.position, c.width, c.format, u"A1"_s, u"K"_s), c.number);
        EXPECT_EQ(FormatPattern(c.format), c.pattern);
    }
}

// Only the four fields the sort can read are set. A null QVariant stands for a missing name key or
// birth date.
Candidate candidate(const char* code, const QVariant& key, const QVariant& birth, const QVariant& gender)
{
    Candidate c;
    c.pupilCode = QString::fromLatin1(code);
    c.nameKey = key;
    c.birthDate = birth;
    c.gender = gender;
    return c;
}

TEST(CandidateOrder, SortTextsOrderTheList)
{
    // Gender -1 is used for b and c and 0 for the rest. Key d and birth e are null, to show where
    // missing values sort.
    const QList<Candidate> list = {
        candidate("a", u"binh"_s, u"2010-03-01"_s, 0),  candidate("b", u"an"_s, u"2010-02-01"_s, -1),
        candidate("c", u"binh"_s, u"2010-01-01"_s, -1), candidate("d", QVariant(), u"2010-05-01"_s, 0),
        candidate("e", u"an"_s, QVariant(), 0),
    };
    struct Case
    {
        QString sortText;
        QString order;
    };
    // Traced: null keys and dates sort first when ascending and last when descending. "gioitinh
    // DESC" puts the -1 rows (b, c) before the 0 rows, and ascending puts them after. Text naming
    // no known field leaves the list unchanged.
    const Case cases[] = {
        // As the sort dialog opens: name, birth date, men first.
        {u"hotenindex , ngaysinh , gioitinh DESC "_s, u"debca"_s},
        {u"hotenindex  DESC"_s, u"acbed"_s}, // equal keys keep their order
        {u"ngaysinh "_s, u"ecbad"_s},
        {u"gioitinh DESC , hotenindex "_s, u"bcdea"_s},
        {u"gioitinh , hotenindex "_s, u"deabc"_s},
        {u"nothing"_s, u"abcde"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortText.toStdString());
        QList<Candidate> sorted = list;
        // The sort text is parsed once into keys and then applied to a copy, so every case starts
        // from the same list.
        SortCandidates(sorted, ParseSortText(c.sortText));
        QString order;
        for (const Candidate& s : sorted)
            order += s.pupilCode;
        EXPECT_EQ(order, c.order);
    }
}

// Adds only codes(), which lists the pupil codes of a loaded list in its order, so whole orders
// can be compared at once.
class CandidateNumbersData : public testsupport::DanhSBDFixture
{
protected:
    static QStringList codes(const QList<Candidate>& list)
    {
        QStringList out;
        for (const Candidate& c : list)
            out << c.pupilCode;
        return out;
    }
};

// "NEW" is inserted without SBDIndex, and the expected list puts it before the numbered
// candidates, who follow in stored index order 1, 2, 3 whatever their numbers.
TEST_F(CandidateNumbersData, ListsInStoredOrderWithNewCandidatesFirst)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    addCandidates(u"01"_s, 3, {u"A3"_s, u"A1"_s, u"A2"_s});
    addGroup(u"0'"_s, u"Nhóm có dấu nháy"_s, u"Q"_s);
    // In the SQL literal '0''' is the group code 0', matching the code added above.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex) "
                           u"VALUES ('NEW', '01', 'Mới', 'zz'), ('Q', '0''', 'Khác', 'q')"_s);
    EXPECT_EQ(codes(LoadCandidates(YearConnection, u"01"_s, 1)),
              (QStringList{u"NEW"_s, u"01-01"_s, u"01-02"_s, u"01-03"_s}));
    // A code with a quote reaches SQL bound.
    EXPECT_EQ(codes(LoadCandidates(YearConnection, u"0'"_s, 1)), QStringList{u"Q"_s});
    // ReadPrefix returns the "K" of the fixture's exmInfo row, and nullopt once that table has no
    // row.
    EXPECT_EQ(ReadPrefix(YearConnection), std::optional<QString>(u"K"_s));
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    EXPECT_EQ(ReadPrefix(YearConnection), std::nullopt);
}

// Each registration takes a school pupil's code with the stored name 'tên cũ'. The loaded names
// must be those of the pupil list, and the extra 'GONE' row is not among the two returned.
TEST_F(CandidateNumbersData, PupilsOfTheSchoolTakeTheNamesOfThePupilList)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    db::Statement pupils(YearConnection, u"SELECT Mahocsinh, Hoten FROM mDSHocsinh ORDER BY Mahocsinh LIMIT 2"_s);
    QStringList names;
    while (pupils.step()) {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex) "
                               u"VALUES (?, '01', 'tên cũ', ?)"_s,
                               {pupils.value(0), pupils.value(0)});
        names << pupils.value(1).toString();
    }
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES ('GONE', '01', 'x')"_s);
    const QList<Candidate> list = LoadCandidates(YearConnection, u"01"_s, 0);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).name.toString(), names.at(0));
    EXPECT_EQ(list.at(1).name.toString(), names.at(1));
}

// The listed candidates get their numbers in list order, with SBDIndex set to the list position,
// so 01-03 becomes AK1#1. 01-02, left out, keeps index 2 beside 01-01's new 2, and stored() then
// orders those two by code.
TEST_F(CandidateNumbersData, StoresNumbersAndOrderIndexes)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
    addCandidates(u"01"_s, 3, {u"old1"_s, u"old2"_s, u"old3"_s});
    addCandidates(u"02"_s, 1);
    const StoreResult result = StoreNumbers(YearConnection, u"01"_s, {u"01-03"_s, u"01-01"_s}, {u"AK1"_s, u"AK2"_s});
    EXPECT_EQ(result.status, StoreResult::Stored);
    EXPECT_EQ(result.rowsWritten, 2);
    // A registration of the group left out of the list keeps what it had.
    EXPECT_EQ(stored(u"01"_s), (QStringList{u"01-03=AK1#1"_s, u"01-01=AK2#2"_s, u"01-02=old2#2"_s}));
}

// Groups 02 and 03 share one symbol and hold numbers. The symbol matches group 01's "A" exactly,
// ignoring case, or when both are null, and the store is refused with both group names in order.
// Nothing is written: the "=#" rows show group 01's candidates still without number or index.
TEST_F(CandidateNumbersData, RefusesNumbersAnotherGroupKeeps)
{
    struct Case
    {
        const char* what;
        QVariant symbol2;
        QStringList numbers2;
        QStringList numbers1;
        bool refused;
    };
    const Case cases[] = {
        {"same symbol", u"A"_s, {u"A1"_s, u"A2"_s}, {u"A1"_s, u"A2"_s, u"A3"_s}, true},
        {"without case", u"a"_s, {u"a2"_s}, {u"A1"_s, u"A2"_s, u"A3"_s}, true},
        {"both symbols blank", QVariant(), {u"1"_s, u"2"_s}, {u"1"_s, u"2"_s, u"3"_s}, true},
        {"other symbol", u"B"_s, {u"B1"_s, u"B2"_s}, {u"A1"_s, u"A2"_s, u"A3"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied so each case starts without the groups and candidates of the one
        // before.
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        YearConnection.execute(u"DELETE FROM exmDSnhom"_s);
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addGroup(u"02"_s, u"Khối 11"_s, c.symbol2);
        addGroup(u"03"_s, u"Khối 12"_s, c.symbol2);
        addCandidates(u"01"_s, 3);
        addCandidates(u"02"_s, int(c.numbers2.size()), c.numbers2);
        addCandidates(u"03"_s, int(c.numbers2.size()), c.numbers2);
        const StoreResult result
            = StoreNumbers(YearConnection, u"01"_s, {u"01-01"_s, u"01-02"_s, u"01-03"_s}, c.numbers1);
        if (c.refused) {
            EXPECT_EQ(result.status, StoreResult::Clash);
            ASSERT_EQ(result.clashingGroups.size(), 2);
            EXPECT_EQ(result.clashingGroups.at(0).toString(), u"Khối 11"_s);
            EXPECT_EQ(result.clashingGroups.at(1).toString(), u"Khối 12"_s);
            EXPECT_EQ(stored(u"01"_s), (QStringList{u"01-01=#"_s, u"01-02=#"_s, u"01-03=#"_s}));
        } else {
            EXPECT_EQ(result.status, StoreResult::Stored);
            EXPECT_EQ(stored(u"01"_s), (QStringList{u"01-01=A1#1"_s, u"01-02=A2#2"_s, u"01-03=A3#3"_s}));
        }
    }
}

// Group 01's own numbers A1 and A2 don't count as held, so swapping them between its two
// candidates is stored.
TEST_F(CandidateNumbersData, RenumberingAGroupOverItsOwnNumbersIsNoClash)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    addCandidates(u"01"_s, 2, {u"A1"_s, u"A2"_s});
    const StoreResult result = StoreNumbers(YearConnection, u"01"_s, {u"01-02"_s, u"01-01"_s}, {u"A1"_s, u"A2"_s});
    EXPECT_EQ(result.status, StoreResult::Stored);
    EXPECT_EQ(stored(u"01"_s), (QStringList{u"01-02=A1#1"_s, u"01-01=A2#2"_s}));
}

TEST_F(CandidateNumbersData, AListCandidateWhoLeftTheGroupMeanwhileRefusesTheStore)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
    addCandidates(u"01"_s, 3, {u"old1"_s, u"old2"_s, u"old3"_s});
    const QStringList before = stored(u"01"_s);
    // Another copy of the program moves one of the listed candidates out.
    db::Connection other = db::Connection::open(YearDbPath);
    other.execute(u"UPDATE exmDangKyThi SET MaNhom = '02' WHERE MaHocSinh = '01-02'"_s);
    EXPECT_THROW(
        StoreNumbers(YearConnection, u"01"_s, {u"01-01"_s, u"01-02"_s, u"01-03"_s}, {u"A1"_s, u"A2"_s, u"A3"_s}),
        db::DbException);
    // 01-02 now belongs to group 02, so the store throws, and the two candidates still in the
    // group keep their old numbers and indexes.
    EXPECT_EQ(stored(u"01"_s), (QStringList{u"01-01=old1#1"_s, u"01-03=old3#3"_s}));
    EXPECT_FALSE(YearConnection.inTransaction());
    other.close();
}

// Codes 01-01 … 01-300 match the fixture's, since rightJustified(2) pads 1–9 and leaves 100 and
// above whole.
TEST_F(CandidateNumbersData, AFailureOrACancelPartWayLeavesEveryNumberAsItWas)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
    addCandidates(u"01"_s, 300, {});
    const QStringList before = stored(u"01"_s);
    QStringList pupils;
    QStringList numbers;
    for (int n = 1; n <= 300; ++n) {
        pupils << u"01-"_s + QString::number(n).rightJustified(2, u'0');
        numbers << u"A"_s + QString::number(n);
    }
    {
        SCOPED_TRACE("the 290th update fails");
        // The temp trigger lives only on this connection. It aborts when the new SBDIndex is 290,
        // that is when the 290th listed pupil is written, after 289 updates have run.
        YearConnection.execute(u"CREATE TEMP TRIGGER fail BEFORE UPDATE OF SBD ON exmDangKyThi "
                               u"WHEN NEW.SBDIndex = 290 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        EXPECT_THROW(StoreNumbers(YearConnection, u"01"_s, pupils, numbers), db::DbException);
        EXPECT_EQ(stored(u"01"_s), before);
        EXPECT_FALSE(YearConnection.inTransaction());
        YearConnection.execute(u"DROP TRIGGER temp.fail"_s);
    }
    {
        SCOPED_TRACE("cancelled after the first steps");
        // The silent progress asks to cancel at step 2, and the scope makes it the one
        // StoreNumbers reports to until the block ends.
        SilentProgress progress;
        progress.cancelAtStep = 2;
        const ProgressScope scope(progress);
        EXPECT_EQ(StoreNumbers(YearConnection, u"01"_s, pupils, numbers).status, StoreResult::Cancelled);
        EXPECT_EQ(stored(u"01"_s), before);
    }
    // With the trigger dropped and no progress scope, the same call writes all 300 rows, so both
    // refusals above came from the trigger and the cancel.
    EXPECT_EQ(StoreNumbers(YearConnection, u"01"_s, pupils, numbers).rowsWritten, 300);
    EXPECT_EQ(stored(u"01"_s).first(), u"01-01=A1#1"_s);
}

} // namespace
