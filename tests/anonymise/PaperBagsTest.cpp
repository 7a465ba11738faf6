// Bag codes from symbol, subject and running number; the bags of a group and
// subject counted from attendance or read as stored; the one-transaction
// save, refused when two bags of a subject would share a code; and when
// coding may run at all.
#include "PaperBagsFixture.h"
#include "anonymise/PaperBags.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace paperbags;

namespace {

TEST(BagCodes, FollowTheWidthRules)
{
    const struct
    {
        const char16_t* symbol;
        const char16_t* subject;
        int rows;
        CodeOptions options;
        QStringList expected; // rows 1, 2, ..., last (only the first and last when more than two)
    } cases[] = {
        {u"A", u"TOAN", 12, {.typedLength = {}}, {u"ATOAN1"_s, u"ATOAN12"_s}},
        {u"A", u"TOAN", 12, {.fixedWidth = true, .typedLength = {}}, {u"ATOAN01"_s, u"ATOAN12"_s}},
        {u"A", u"TOAN", 12, {.fixedWidth = true, .typedLength = u"0"_s}, {u"ATOAN01"_s, u"ATOAN12"_s}},
        {u"A", u"TOAN", 12, {.fixedWidth = true, .typedLength = u"3"_s}, {u"ATOAN001"_s, u"ATOAN012"_s}},
        {u"A", u"TOAN", 12, {.fixedWidth = true, .typedLength = u"5"_s}, {u"ATOAN00001"_s, u"ATOAN00012"_s}},
        {u"A", u"TOAN", 12, {.fixedWidth = true, .typedLength = u"7"_s}, {u"ATOAN00001"_s, u"ATOAN00012"_s}},
        {u"A",
         u"TOAN",
         12,
         {.subjectFirst = true, .fixedWidth = false, .typedLength = {}},
         {u"TOANA1"_s, u"TOANA12"_s}},
        {u" A ",
         u"TOAN ",
         2,
         {.subjectFirst = true, .fixedWidth = true, .typedLength = {}},
         {u"TOANA1"_s, u"TOANA2"_s}},
        // Symbol and subject fill the 10 characters: the prefix alone.
        {u"AB", u"TOANHOCX", 3, {.fixedWidth = true, .typedLength = u"3"_s}, {u"ABTOANHOCX"_s, u"ABTOANHOCX"_s}},
        // A width below the digits keeps the last digits: row 101 repeats row 1.
        {u"A", u"TOANHOC", 101, {.fixedWidth = true, .typedLength = u"2"_s}, {u"ATOANHOC01"_s, u"ATOANHOC01"_s}},
        // Too long for a typed length only.
        {u"AB", u"TOANHOCXYZ", 2, {.typedLength = {}}, {u"ABTOANHOCXYZ1"_s, u"ABTOANHOCXYZ2"_s}},
        {u"AB", u"TOANHOCXYZ", 2, {.fixedWidth = true, .typedLength = {}}, {u"ABTOANHOCXYZ1"_s, u"ABTOANHOCXYZ2"_s}},
    };
    for (const auto& c : cases) {
        const auto codes = BagCodes(QString::fromUtf16(c.symbol), QString::fromUtf16(c.subject), c.rows, c.options);
        ASSERT_TRUE(codes.has_value()) << c.rows;
        ASSERT_EQ(codes->size(), c.rows);
        EXPECT_EQ((QStringList{codes->first(), codes->last()}), c.expected)
            << QString::fromUtf16(c.symbol).toStdString() << " " << c.options.typedLength.toStdString();
    }
    EXPECT_FALSE(BagCodes(u"AB"_s, u"TOANHOCXYZ"_s, 2, {.fixedWidth = true, .typedLength = u"2"_s}).has_value());
    EXPECT_EQ(*BagCodes(u"A"_s, u"TOAN"_s, 12, CodeOptions()), [] {
        QStringList all;
        for (int i = 1; i <= 12; ++i)
            all << u"ATOAN"_s + QString::number(i);
        return all;
    }());
}

TEST(CodingAllowed, OnlyForAnAdministratorAtTheExamStageWithTheKeyClosed)
{
    ExamInfo exam;
    exam.ExamStatus = 3;
    exam.KeyPhach = 1;
    EXPECT_TRUE(CodingAllowed(true, 1, exam, 0));
    EXPECT_FALSE(CodingAllowed(false, 1, exam, 0)); // no school-year data
    EXPECT_FALSE(CodingAllowed(true, 0, exam, 0));  // no exam
    EXPECT_FALSE(CodingAllowed(true, 1, exam, 1));  // data-entry operator
    const struct
    {
        int stage, keyPhach, type, status;
        bool allowed;
    } cases[] = {
        {2, 1, 0, 0, false}, {4, 1, 0, 0, false}, {3, 0, 0, 0, false}, {3, 1, 1, 0, true},
        {3, 1, 2, 0, true},  {3, 1, 1, 1, false}, {3, 1, 2, 1, false},
    };
    for (const auto& c : cases) {
        exam.ExamStatus = quint8(c.stage);
        exam.KeyPhach = quint8(c.keyPhach);
        exam.KeyPhachType = quint8(c.type);
        exam.KeyPhachStatus = quint8(c.status);
        EXPECT_EQ(CodingAllowed(true, 1, exam, 0), c.allowed) << c.stage << c.keyPhach << c.type << c.status;
    }
}

class PaperBagsTest : public testsupport::PaperBagsFixture
{
protected:
    void SetUp() override
    {
        PaperBagsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
        addSubject(u"01"_s, u"TOAN"_s, u"Toán"_s);
        addSubject(u"01"_s, u"VAN"_s, u"Văn"_s);
        addSubject(u"02"_s, u"TOAN"_s, u"Toán"_s);
        // Group 01: room 3 two who sat, room 1 one who sat and one who did
        // not, room 2 nobody who sat. Group 02 sits in room 1 too.
        addCandidate(u"a1"_s, u"01"_s, 3, 1, u"K01"_s, {u"TOAN"_s, u"VAN"_s});
        addCandidate(u"a2"_s, u"01"_s, 3, 2, u"K02"_s, {u"TOAN"_s});
        addCandidate(u"a3"_s, u"01"_s, 1, 1, u"K03"_s, {u"TOAN"_s});
        addCandidate(u"a4"_s, u"01"_s, 1, 2, u"K04"_s, {});
        addCandidate(u"a5"_s, u"01"_s, 2, 1, u"K05"_s, {});
        addCandidate(u"b1"_s, u"02"_s, 1, 1, u"L01"_s, {u"TOAN"_s});
    }

    static QStringList texts(const QList<Bag>& bags)
    {
        QStringList out;
        for (const Bag& b : bags)
            out << QString::number(b.room) + u':' + b.code + u':' + QString::number(b.papers);
        return out;
    }
};

TEST_F(PaperBagsTest, NewBagsAreCountedFromWhoSatThenStoredBagsStayAsFirstSaved)
{
    Listing l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    EXPECT_TRUE(l.isNew);
    EXPECT_EQ(texts(l.bags), (QStringList{u"1::1"_s, u"3::2"_s})); // a lone paper gets its bag

    l.bags[0].code = u" ATOAN1 "_s;
    l.bags[1].code = u"ATOAN2"_s;
    EXPECT_TRUE(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, l.isNew).isEmpty());
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN1:1"_s, u"3:ATOAN2:2"_s}));

    // Attendance changes later: the stored bags are listed as they are, and
    // a new save changes the codes only, each by its room.
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = -1 WHERE MaHocSinh = 'a5'"_s);
    l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    EXPECT_FALSE(l.isNew);
    EXPECT_EQ(texts(l.bags), (QStringList{u"1:ATOAN1:1"_s, u"3:ATOAN2:2"_s}));
    std::reverse(l.bags.begin(), l.bags.end());
    l.bags[0].code = u"X3"_s; // room 3
    l.bags[1].code = u"X1"_s; // room 1
    EXPECT_TRUE(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, l.isNew).isEmpty());
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:X1:1"_s, u"3:X3:2"_s}));

    EXPECT_EQ(texts(ListBags(YearConnection, u"01"_s, u"VAN"_s).bags), (QStringList{u"2::1"_s, u"3::1"_s}));
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = 0"_s);
    EXPECT_TRUE(ListBags(YearConnection, u"01"_s, u"VAN"_s).bags.isEmpty());
}

TEST_F(PaperBagsTest, SharedCodesAreRefusedAndNothingIsWritten)
{
    Listing l = ListBags(YearConnection, u"02"_s, u"TOAN"_s);
    l.bags[0].code = u"ATOAN1"_s;
    ASSERT_TRUE(SaveBags(YearConnection, u"02"_s, u"TOAN"_s, l.bags, true).isEmpty());

    const struct
    {
        QStringList codes;
        QStringList collisions;
    } cases[] = {
        {{u"ATOAN01"_s, u"atoan01 "_s}, {u"ATOAN01"_s}}, // twice in the listing, case-blind
        {{u"ATOAN2"_s, u"atoan1"_s}, {u"atoan1"_s}},     // a bag of the other group
        {{u"ATOAN1"_s, u"ATOAN1"_s}, {u"ATOAN1"_s}},
    };
    l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    for (const auto& c : cases) {
        l.bags[0].code = c.codes[0];
        l.bags[1].code = c.codes[1];
        EXPECT_EQ(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, l.isNew), c.collisions);
        EXPECT_TRUE(storedBags(u"01"_s, u"TOAN"_s).isEmpty());
    }
    // Another subject may reuse a code.
    Listing van = ListBags(YearConnection, u"01"_s, u"VAN"_s);
    van.bags[0].code = u"ATOAN1"_s;
    EXPECT_TRUE(SaveBags(YearConnection, u"01"_s, u"VAN"_s, van.bags, true).isEmpty());
}

TEST_F(PaperBagsTest, BagsChangedByASecondWriterSinceTheyWereListedAreNotSaved)
{
    Listing l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    ASSERT_TRUE(l.isNew);
    l.bags[0].code = u"ATOAN1"_s;
    l.bags[1].code = u"ATOAN2"_s;
    db::Connection other = db::Connection::open(YearDbPath);
    // Another copy stores the bags first: the listing is no longer new.
    other.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                  u"VALUES ('01', 'TOAN', 1, 'X1', 1), ('01', 'TOAN', 3, 'X3', 2)"_s);
    EXPECT_THROW(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, l.isNew), db::DbException);
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:X1:1"_s, u"3:X3:2"_s}));
    // Or the one paper of a new bag is gone meanwhile: its bag no longer fits.
    Listing van = ListBags(YearConnection, u"01"_s, u"VAN"_s);
    ASSERT_TRUE(van.isNew);
    ASSERT_EQ(texts(van.bags), QStringList{u"3::1"_s});
    other.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'a1' AND MaMon = 'VAN'"_s);
    van.bags[0].code = u"AVAN3"_s;
    EXPECT_THROW(SaveBags(YearConnection, u"01"_s, u"VAN"_s, van.bags, van.isNew), db::DbException);
    EXPECT_TRUE(storedBags(u"01"_s, u"VAN"_s).isEmpty());
    other.close();
}

TEST_F(PaperBagsTest, AListingsStampSparesTheRecountOnlyWhileNothingWasWritten)
{
    // Written since the listing, by another copy or by this one: the bags
    // are counted again, and the one paper of the bag is gone.
    db::Connection other = db::Connection::open(YearDbPath);
    for (db::Connection* writer : {&other, &YearConnection}) {
        Listing van = ListBags(YearConnection, u"01"_s, u"VAN"_s);
        ASSERT_TRUE(van.isNew && van.readAt);
        writer->execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'a1' AND MaMon = 'VAN'"_s);
        van.bags[0].code = u"AVAN3"_s;
        EXPECT_THROW(SaveBags(YearConnection, u"01"_s, u"VAN"_s, van.bags, van.isNew, van.readAt), db::DbException);
        EXPECT_TRUE(storedBags(u"01"_s, u"VAN"_s).isEmpty());
        writer->execute(u"UPDATE exmChitietThi SET DaThi = 1 WHERE MaHocSinh = 'a1' AND MaMon = 'VAN'"_s);
    }
    other.close();
    // Nothing written since: stored as listed.
    Listing l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    l.bags[0].code = u"ATOAN1"_s;
    l.bags[1].code = u"ATOAN2"_s;
    EXPECT_TRUE(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, l.isNew, l.readAt).isEmpty());
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN1:1"_s, u"3:ATOAN2:2"_s}));
}

TEST_F(PaperBagsTest, AFailedSaveLeavesNoBagOfTheSubject)
{
    YearConnection.execute(u"CREATE TRIGGER failSecond BEFORE INSERT ON exmTuibaithi WHEN NEW.PhongThi = 3 "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    Listing l = ListBags(YearConnection, u"01"_s, u"TOAN"_s);
    l.bags[0].code = u"ATOAN1"_s;
    l.bags[1].code = u"ATOAN2"_s;
    EXPECT_THROW(SaveBags(YearConnection, u"01"_s, u"TOAN"_s, l.bags, true), db::DbException);
    EXPECT_TRUE(storedBags(u"01"_s, u"TOAN"_s).isEmpty());
    EXPECT_TRUE(ListBags(YearConnection, u"01"_s, u"TOAN"_s).isNew);
}

TEST_F(PaperBagsTest, ListsAndCodesReachSqlBound)
{
    addGroup(u"'9"_s, u"Nhóm ]'"_s, u"Q'"_s);
    addSubject(u"'9"_s, u"T'O"_s, u"Toán]'"_s);
    addCandidate(u"q'1"_s, u"'9"_s, 4, 1, u"Q01"_s, {u"T'O"_s});

    QStringList names;
    for (const Entry& g : LoadGroups(YearConnection))
        names << g.code + u'=' + g.name;
    EXPECT_EQ(names, (QStringList{u"'9=Nhóm ]'"_s, u"01=Khối 10"_s, u"02=Khối 11"_s}));
    EXPECT_EQ(GroupSymbol(YearConnection, u"'9"_s), std::optional<QString>(u"Q'"_s));
    EXPECT_FALSE(GroupSymbol(YearConnection, u"77"_s).has_value());
    const QList<Entry> subjects = LoadSubjects(YearConnection, u"'9"_s);
    ASSERT_EQ(subjects.size(), 1);
    EXPECT_EQ(subjects[0].name, u"Toán]'"_s);

    Listing l = ListBags(YearConnection, u"'9"_s, u"T'O"_s);
    ASSERT_EQ(texts(l.bags), QStringList{u"4::1"_s});
    l.bags[0].code = BagCodes(u"Q'"_s, u"T'O"_s, 1, CodeOptions())->first();
    EXPECT_TRUE(SaveBags(YearConnection, u"'9"_s, u"T'O"_s, l.bags, l.isNew).isEmpty());
    EXPECT_EQ(storedBags(u"'9"_s, u"T'O"_s), QStringList{u"4:Q'T'O1:1"_s});
}

TEST_F(PaperBagsTest, CandidatesWithoutARoomAreInNoBagWhenListedOrSaved)
{
    // Registrations of a group in rooms none (Null), 0 and others, as files
    // written elsewhere hold them; who sat the subject. No room and room 0
    // both mean that the candidate has no room.
    struct Registration
    {
        QVariant room;
        bool sat;
    };
    const struct
    {
        const char* name;
        QList<Registration> registrations;
        QStringList bags; // listed, then stored with the codes made for them
    } cases[] = {
        {"none, 0 and a room", {{QVariant(), true}, {0, true}, {0, true}, {1, true}}, {u"1:GT1:1"_s}},
        {"none and 0 only", {{QVariant(), true}, {0, true}}, {}},
        {"0 sat, rooms after it",
         {{0, true}, {3, true}, {2, true}, {2, false}, {QVariant(), false}},
         {u"2:GT1:1"_s, u"3:GT2:1"_s}},
        {"nobody without a room sat", {{QVariant(), false}, {0, false}, {5, true}}, {u"5:GT1:1"_s}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString group = u"G"_s + QString::number(++n);
        addGroup(group, u"Nhóm "_s + group, u"G"_s);
        addSubject(group, u"T"_s, u"Tin"_s);
        int seat = 0;
        for (const Registration& r : c.registrations) {
            ++seat;
            addCandidate(group + u'-' + QString::number(seat), group, r.room, seat, group + QString::number(seat),
                         r.sat ? QStringList{u"T"_s} : QStringList{});
        }
        Listing l = ListBags(YearConnection, group, u"T"_s);
        EXPECT_EQ(l.isNew, !c.bags.isEmpty());
        const QStringList codes = *BagCodes(u"G"_s, u"T"_s, int(l.bags.size()), CodeOptions());
        for (qsizetype i = 0; i < l.bags.size(); ++i)
            l.bags[i].code = codes.at(i);
        EXPECT_EQ(texts(l.bags), c.bags);
        // Saved as listed, with the listing's stamp and without it.
        EXPECT_NO_THROW(EXPECT_TRUE(SaveBags(YearConnection, group, u"T"_s, l.bags, l.isNew, l.readAt).isEmpty()));
        EXPECT_EQ(storedBags(group, u"T"_s), c.bags);
        YearConnection.execute(u"DELETE FROM exmTuibaithi WHERE MaNhom = ?"_s, {group});
        EXPECT_NO_THROW(EXPECT_TRUE(SaveBags(YearConnection, group, u"T"_s, l.bags, l.isNew).isEmpty()));
        EXPECT_EQ(storedBags(group, u"T"_s), c.bags);
        YearConnection.execute(u"DELETE FROM exmTuibaithi WHERE MaNhom = ?"_s, {group});
    }

    // Two bags given for one room are refused by the save itself, before the
    // table's key would be: nothing is stored.
    const QList<Bag> twice = {{.room = 1, .code = u"A1"_s, .papers = 1}, {.room = 1, .code = u"A2"_s, .papers = 1}};
    try {
        SaveBags(YearConnection, u"01"_s, u"VAN"_s, twice, true);
        ADD_FAILURE() << "saved";
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.number(), int(db::ErrorCode::NotAllowed));
        EXPECT_EQ(e.source(), u"Tessarin.PaperBags"_s);
    }
    EXPECT_TRUE(storedBags(u"01"_s, u"VAN"_s).isEmpty());
}

TEST_F(PaperBagsTest, SubjectsMissingFromTheSubjectListComeUnnamed)
{
    YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'ZZ')"_s);
    QStringList out;
    for (const Entry& s : LoadSubjects(YearConnection, u"01"_s))
        out << s.code + u'=' + s.name + (s.named ? u""_s : u"?"_s);
    EXPECT_EQ(out, (QStringList{u"ZZ=?"_s, u"TOAN=Toán"_s, u"VAN=Văn"_s}));
}

} // namespace
