// Anonymisation codes: the running numbers and custom codes with their cuts,
// the papers listed by room and seat (only those in a bagged room who sat),
// and the one-transaction save, refused when two papers of a group's subject
// would share a code.
#include "PaperBagsFixture.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "anonymise/SatCandidates.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/ValueOrder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace papercodes;

namespace {

TEST(PaperCodeRules, RunningAndCustomCodes)
{
    EXPECT_EQ(AutomaticCodes(1), QStringList{u"1"_s});
    const QStringList auto250 = AutomaticCodes(250);
    EXPECT_EQ((QStringList{auto250.first(), auto250.at(9), auto250.last()}),
              (QStringList{u"001"_s, u"010"_s, u"250"_s}));
    EXPECT_TRUE(AutomaticCodes(0).isEmpty());

    const struct
    {
        const char16_t* subject;
        int bag, bags, papers;
        Layout layout;
        int paper; // 1-based
        const char16_t* expected;
    } cases[] = {
        {u"TOAN", 3, 12, 24, Layout::SubjectFirst, 5, u"TOAN0305"},
        {u"TOAN", 3, 12, 24, Layout::SubjectLast, 5, u"0305TOAN"},
        {u"TOAN", 3, 10, 24, Layout::SubjectFirst, 5, u"TOAN305"},        // ten bags: index 0..9
        {u"TOAN", 10, 11, 9, Layout::SubjectFirst, 9, u"TOAN109"},        // eleven: 00..10
        {u"TOAN", 0, 1, 1, Layout::SubjectFirst, 1, u"TOAN01"},           // a lone paper in a lone bag
        {u"TOANHOCX", 3, 12, 24, Layout::SubjectFirst, 5, u"ANHOCX0305"}, // last 10 kept
        {u"TOANHOCX", 3, 12, 24, Layout::SubjectLast, 5, u"0305TOANHO"},  // first 10 kept
    };
    for (const auto& c : cases) {
        const QStringList codes = CustomCodes(QString::fromUtf16(c.subject), c.bag, c.bags, c.papers, c.layout);
        ASSERT_EQ(codes.size(), c.papers);
        EXPECT_EQ(codes.at(c.paper - 1), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.expected).toStdString();
    }
}

class PaperCodesTest : public testsupport::PaperBagsFixture
{
protected:
    void SetUp() override
    {
        PaperBagsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
        addSubject(u"01"_s, u"TOAN"_s, u"Toán"_s);
        addSubject(u"02"_s, u"TOAN"_s, u"Toán"_s);
        // Room 2 (bagged): seats 2, 1, 1 (equal seats by number); room 1
        // (bagged): one who sat and one who did not; room 5: no bag.
        addCandidate(u"c1"_s, u"01"_s, 2, 2, u"K01"_s, {u"TOAN"_s});
        addCandidate(u"c2"_s, u"01"_s, 2, 1, u"K03"_s, {u"TOAN"_s});
        addCandidate(u"c3"_s, u"01"_s, 2, 1, u"K02"_s, {u"TOAN"_s});
        addCandidate(u"c4"_s, u"01"_s, 1, 1, u"K04"_s, {u"TOAN"_s});
        addCandidate(u"c5"_s, u"01"_s, 1, 2, u"K05"_s, {});
        addCandidate(u"c6"_s, u"01"_s, 5, 1, u"K06"_s, {u"TOAN"_s});
        addCandidate(u"d1"_s, u"02"_s, 1, 1, u"L01"_s, {u"TOAN"_s});
        YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) VALUES "
                               u"('01', 'TOAN', 2, 'ATOAN2', 3), ('01', 'TOAN', 1, 'ATOAN1', 1), "
                               u"('02', 'TOAN', 1, 'BTOAN1', 1)"_s);
    }

    static QStringList pupils(const QList<Paper>& papers)
    {
        QStringList out;
        for (const Paper& p : papers)
            out << p.pupilCode;
        return out;
    }
};

TEST_F(PaperCodesTest, PapersComeByRoomAndSeatFromBaggedRoomsOnly)
{
    QStringList bags;
    for (const Bag& b : LoadBags(YearConnection, u"01"_s, u"TOAN"_s))
        bags << QString::number(b.room) + u':' + b.code;
    EXPECT_EQ(bags, (QStringList{u"1:ATOAN1"_s, u"2:ATOAN2"_s}));
    // The others who sat (c6, in a room without a bag) bring only their codes.
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES "
                           u"('c6', 'TOAN', 'X6'), ('c5', 'TOAN', 'X5'), ('c2', 'TOAN', 'X2')"_s);
    const SubjectPapers listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
    EXPECT_EQ(pupils(listing.papers), (QStringList{u"c4"_s, u"c3"_s, u"c2"_s, u"c1"_s}));
    EXPECT_EQ(listing.papers.at(2).code, QVariant(u"X2"_s));
    EXPECT_TRUE(listing.papers.at(0).code.isNull());
    EXPECT_EQ(listing.unbaggedCodes, QStringList{u"X6"_s});
    EXPECT_EQ(pupils(ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 2)), (QStringList{u"c3"_s, u"c2"_s, u"c1"_s}));
    EXPECT_EQ(pupils(ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 5)), QStringList{});
}

TEST_F(PaperCodesTest, SavingAddsOrReplacesByPupilAndRefusesSharedCodes)
{
    // The lone paper of room 1 gets its code.
    const QList<Paper> lone = ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 1);
    ASSERT_EQ(pupils(lone), QStringList{u"c4"_s});
    const QStringList loneCodes = CustomCodes(u"TOAN"_s, 0, 2, 1, Layout::SubjectFirst);
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c4"_s}, loneCodes).isEmpty());
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"c4:TOAN01"_s});

    const QStringList room2 = pupils(ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 2));
    const struct
    {
        QStringList codes;
        QStringList collisions;
    } refused[] = {
        {{u"TOAN11"_s, u"toan11"_s, u"TOAN13"_s}, {u"TOAN11"_s}}, // twice, case-blind
        {{u"TOAN01"_s, u"TOAN12"_s, u"TOAN13"_s}, {u"TOAN01"_s}}, // c4's code, another bag
    };
    for (const auto& c : refused) {
        EXPECT_EQ(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, room2, c.codes), c.collisions);
        EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"c4:TOAN01"_s});
    }
    // Another group's papers lie in bags of their own: the same code is theirs to use.
    EXPECT_TRUE(SaveCodes(YearConnection, u"02"_s, u"TOAN"_s, {u"d1"_s}, {u"TOAN01"_s}).isEmpty());
    // A code left with a candidate since marked absent belongs to no paper.
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('c5', 'TOAN', 'TOAN12')"_s);

    EXPECT_TRUE(
        SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, room2, CustomCodes(u"TOAN"_s, 1, 2, 3, Layout::SubjectFirst))
            .isEmpty());
    // Coding the whole subject again replaces every code, the lone one's too.
    const QStringList all = pupils(ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s).papers);
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, all, AutomaticCodes(4)).isEmpty());
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"c1:4"_s, u"c2:3"_s, u"c3:2"_s, u"c4:1"_s, u"c5:TOAN12"_s, u"d1:TOAN01"_s}));
}

TEST_F(PaperCodesTest, APaperGoneSinceItWasListedRefusesTheSave)
{
    const QStringList room2 = pupils(ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 2));
    // Another copy of the program marks one of them absent meanwhile.
    db::Connection other = db::Connection::open(YearDbPath);
    other.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'c2' AND MaMon = 'TOAN'"_s);
    EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, room2, AutomaticCodes(3)), db::DbException);
    EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty());
    EXPECT_FALSE(YearConnection.inTransaction());
    other.close();
}

TEST_F(PaperCodesTest, AFailedSaveKeepsTheStoredCodes)
{
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('c3', 'TOAN', 'OLD')"_s);
    YearConnection.execute(u"CREATE TRIGGER failC1 BEFORE INSERT ON exmPhach WHEN NEW.MaHocSinh = 'c1' "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    const QStringList room2 = pupils(ListBagPapers(YearConnection, u"01"_s, u"TOAN"_s, 2));
    EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, room2, AutomaticCodes(3)), db::DbException);
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"c3:OLD"_s});
}

TEST_F(PaperCodesTest, OnlyTheGroupsBaggedPapersOfTheSubjectTakeCodes)
{
    // Each pupil given beside c1 is not one of the group's bagged papers of
    // the subject, as the save reads them again or finds them in the listing
    // still standing: the whole save is refused.
    const QString notPapers[] = {
        u"d1"_s, // another group's candidate
        u"c5"_s, // did not sit the subject
        u"c6"_s, // sat in a room without a bag
        u"zz"_s, // not registered
        u"C1"_s, // not the pupil code as listed
    };
    const SubjectPapers listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
    for (const SubjectPapers* listed : {static_cast<const SubjectPapers*>(nullptr), &listing}) {
        for (const QString& pupil : notPapers) {
            EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c1"_s, pupil}, {u"1"_s, u"2"_s}, listed),
                         db::DbException)
                << pupil.toStdString();
            EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty()) << pupil.toStdString();
            EXPECT_FALSE(YearConnection.inTransaction());
        }
    }
    // Given in any order, a pupil given twice keeping the later code.
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c4"_s, u"c2"_s, u"c1"_s, u"c2"_s},
                          {u"7"_s, u"8"_s, u"9"_s, u"5"_s}, &listing)
                    .isEmpty());
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"c1:9"_s, u"c2:5"_s, u"c4:7"_s}));
}

TEST_F(PaperCodesTest, AListingsStampSparesTheReadingOnlyWhileNothingWasWritten)
{
    // Written since the listing, by another copy or by this one: the papers
    // are read again, and c2 no longer sat.
    db::Connection other = db::Connection::open(YearDbPath);
    for (db::Connection* writer : {&other, &YearConnection}) {
        const SubjectPapers listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
        ASSERT_TRUE(listing.readAt);
        writer->execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'c2' AND MaMon = 'TOAN'"_s);
        EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, pupils(listing.papers), AutomaticCodes(4), &listing),
                     db::DbException);
        EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty());
        writer->execute(u"UPDATE exmChitietThi SET DaThi = 1 WHERE MaHocSinh = 'c2' AND MaMon = 'TOAN'"_s);
    }
    other.close();
    // Nothing written since: the codes of the others who sat still count,
    // and a refused save leaves the listing standing.
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('c6', 'TOAN', ' toan2 ')"_s);
    const SubjectPapers listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
    const QStringList all = pupils(listing.papers);
    EXPECT_EQ(
        SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, all, {u"TOAN1"_s, u"TOAN2"_s, u"TOAN3"_s, u"TOAN4"_s}, &listing),
        QStringList{u"TOAN2"_s});
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, all, AutomaticCodes(4), &listing).isEmpty());
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"c1:4"_s, u"c2:3"_s, u"c3:2"_s, u"c4:1"_s, u"c6: toan2 "_s}));
}

TEST_F(PaperCodesTest, CodesOfTheGroupsPapersOutsideTheBagsCountAsTheyCompare)
{
    // c6 sat in a room without a bag: its code, stored with blanks and in
    // small letters, is still held by one of the group's papers.
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('c6', 'TOAN', ' toan01 ')"_s);
    EXPECT_EQ(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c4"_s}, {u"TOAN01 "_s}), QStringList{u"TOAN01"_s});
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"c6: toan01 "_s});
    // Taking c6's code for itself, it shares nothing.
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c4"_s}, {u"TOAN02"_s}).isEmpty());

    // Of several papers gone, the refusal names the first by pupil code.
    try {
        SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"zz"_s, u"c4"_s, u"yy"_s, u"c5"_s},
                  {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
        ADD_FAILURE() << "the save was not refused";
    } catch (const db::DbException& e) {
        EXPECT_TRUE(e.description().startsWith(u"The paper of c5 "_s)) << e.description().toStdString();
    }
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"c4:TOAN02"_s, u"c6: toan01 "_s}));
}

TEST_F(PaperCodesTest, ValuesAndPupilCodesAreOrderedAsSqliteOrdersThem)
{
    const QVariant values[] = {
        QVariant(),
        QVariant(qint64(-3)),
        QVariant(qint64(2)),
        QVariant(2.0),
        QVariant(2.5),
        QVariant(u""_s),
        QVariant(u"a"_s),
        QVariant(u"B"_s),
        QVariant(u"b"_s),
        QVariant(u"b1"_s),
        QVariant(u"_"_s),
        QVariant(u"ä"_s),
        QVariant(u"Ä"_s),
        QVariant(u"\uFFFD"_s),
        QVariant(u"😀"_s),
        QVariant(QByteArray("A")),
        QVariant(QByteArray("\0", 1)),
        QVariant(QByteArray()),
    };
    db::Statement sqlite(YearConnection,
                         u"SELECT ?1 < ?2, ?1 = ?2, (?1 COLLATE NOCASE) < ?2, (?1 COLLATE NOCASE) = ?2"_s);
    const auto sign = [](const QVariant& less, const QVariant& equal) {
        return less.toInt() == 1 ? -1 : equal.toInt() == 1 ? 0 : 1;
    };
    for (const QVariant& a : values) {
        for (const QVariant& b : values) {
            if (a.isNull() || b.isNull())
                continue; // NULL is compared by neither < nor =
            sqlite.bindAll({a, b});
            ASSERT_TRUE(sqlite.step());
            const int r = db::CompareValues(a, b, db::Collation::Binary);
            const int n = db::CompareValues(a, b, db::Collation::NoCase);
            EXPECT_EQ((r > 0) - (r < 0), sign(sqlite.value(0), sqlite.value(1)))
                << a.toString().toStdString() << " " << b.toString().toStdString();
            EXPECT_EQ((n > 0) - (n < 0), sign(sqlite.value(2), sqlite.value(3)))
                << a.toString().toStdString() << " " << b.toString().toStdString();
            if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
                const int bytes = db::CompareNoCase(a.toString().toUtf8(), b.toString().toUtf8());
                EXPECT_EQ((bytes > 0) - (bytes < 0), sign(sqlite.value(2), sqlite.value(3)));
            }
            sqlite.reset();
        }
        if (!a.isNull()) {
            EXPECT_LT(db::CompareValues(QVariant(), a, db::Collation::Binary), 0);
        }
    }
}

// The group's papers of the subject by the plain join, by room and seat:
// "pupil:code" ('-' for none), "unbagged pupil:code" in a room without a bag.
QStringList joined(const QString& group, const QString& subject)
{
    QStringList papers;
    db::Statement read(YearConnection,
                       u"SELECT k.MaHocSinh, IFNULL(p.Phach, '-'), k.PhongThi IN (SELECT PhongThi FROM exmTuibaithi "
                       u"WHERE MaNhom = ?1 AND MaMon = ?2) FROM exmDangKyThi k JOIN exmChitietThi c "
                       u"ON c.MaMon = ?2 AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                       u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = ?2 WHERE k.MaNhom = ?1 "
                       u"ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({group, subject});
    while (read.step())
        papers << (read.value(2).toInt() == 1 ? u""_s : u"unbagged "_s) + read.value(0).toString() + u':'
                + read.value(1).toString();
    return papers;
}

// The papers listing the same way, then its codes held outside the bags.
QStringList listed(const QString& group, const QString& subject)
{
    const SubjectPapers l = ListSubjectPapers(YearConnection, group, subject);
    QStringList papers;
    for (const Paper& p : l.papers)
        papers << p.pupilCode + u':' + (p.code.isNull() ? u"-"_s : p.code.toString());
    for (const QString& code : l.unbaggedCodes)
        papers << u"unbagged code "_s + code;
    return papers;
}

// The bags counted from attendance as "room:papers", by the program and by
// the plain join.
QStringList counted(const QString& group, const QString& subject)
{
    QStringList bags;
    for (const paperbags::Bag& b : paperbags::ListBags(YearConnection, group, subject).bags)
        bags << QString::number(b.room) + u':' + QString::number(b.papers);
    return bags;
}

QStringList countedByJoin(const QString& group, const QString& subject)
{
    QStringList bags;
    db::Statement read(YearConnection,
                       u"SELECT k.PhongThi, count(*) FROM exmDangKyThi k JOIN exmChitietThi c ON c.MaMon = ?2 "
                       u"AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 WHERE k.MaNhom = ?1 AND k.PhongThi <> 0 "
                       u"GROUP BY k.PhongThi ORDER BY k.PhongThi"_s);
    read.bindAll({group, subject});
    while (read.step())
        bags << read.value(0).toString() + u':' + read.value(1).toString();
    return bags;
}

// The join's papers as the listing gives them: the bagged ones, then the
// codes of the others.
QStringList bagged(const QStringList& joinedPapers)
{
    QStringList papers, codes;
    for (const QString& p : joinedPapers) {
        if (!p.startsWith(u"unbagged "_s))
            papers << p;
        else if (!p.endsWith(u":-"_s))
            codes << u"unbagged code "_s + p.section(u':', -1);
    }
    return papers + codes;
}

TEST_F(PaperCodesTest, PapersAndBagsReadBesideTheRecordsAreThoseTheJoinGives)
{
    // Pupil codes in both cases and beyond ASCII, records stored under
    // another case than the registration, other groups' records between the
    // group's, seats and numbers missing or equal, a room without a bag.
    addSubject(u"01"_s, u"VAN"_s, u"Văn"_s);
    YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('02', 'VAN')"_s);
    const struct
    {
        const char16_t* pupil;
        const char16_t* group;
        QVariant room;
        QVariant seat;
        const char16_t* number;
        bool sat;
    } more[] = {
        {u"C10", u"01", 2, 3, u"k07", true},          {u"c11", u"02", 2, 1, u"L02", true},
        {u"Äb", u"01", 1, 4, u"K08", true},           {u"äa", u"01", 1, 4, u"k08", true},
        {u"B_1", u"01", 2, QVariant(), u"K09", true}, {u"b1", u"01", 2, QVariant(), u"K09", false},
        {u"Mx", u"01", 1, 2, u"K10", true},           {u"zz9", u"02", 3, 1, u"L03", true},
        {u"😀1", u"01", 1, 9, u"K11", true},           {u"n0", u"01", 0, 1, u"K12", true},
        {u"nn", u"01", QVariant(), 1, u"K13", true},
    };
    for (const auto& m : more)
        addCandidate(QString::fromUtf16(m.pupil), QString::fromUtf16(m.group), m.room,
                     m.seat.isNull() ? 0 : m.seat.toInt(), QString::fromUtf16(m.number),
                     m.sat ? QStringList{u"TOAN"_s, u"VAN"_s} : QStringList{});
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = NULL WHERE MaHocSinh IN ('B_1', 'b1')"_s);
    YearConnection.execute(u"UPDATE exmChitietThi SET MaHocSinh = 'mX' WHERE MaHocSinh = 'Mx'"_s);
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('äa', 'TOAN', 'P1'), "
                           u"('c6', 'TOAN', 'P6'), ('C10', 'VAN', 'V10')"_s);

    // Read beside the records, then the same with a pupil code stored as
    // bytes, which comes out of the texts' order and is read the old way.
    for (const bool outOfOrder : {false, true}) {
        SCOPED_TRACE(outOfOrder ? "out of order" : "in order");
        if (outOfOrder) {
            YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, SBD, PhongThi, SttPhongThi) "
                                   u"VALUES (CAST('a0' AS BLOB), '01', 'K00', 2, 9)"_s);
            YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) "
                                   u"VALUES ('TOAN', CAST('a0' AS BLOB), -1), ('VAN', CAST('a0' AS BLOB), -1)"_s);
        }
        for (const QString& group : {u"01"_s, u"02"_s}) {
            EXPECT_EQ(listed(group, u"TOAN"_s), bagged(joined(group, u"TOAN"_s))) << group.toStdString();
            EXPECT_EQ(counted(group, u"VAN"_s), countedByJoin(group, u"VAN"_s)) << group.toStdString();
        }
        EXPECT_EQ(listed(u"01"_s, u"TOAN"_s).size(), outOfOrder ? 12 : 11);
        // The save reads them again so: every bagged paper takes a code, the
        // one in a room without a bag does not.
        const SubjectPapers papers = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
        QStringList pupils;
        for (const Paper& p : papers.papers) {
            if (p.pupilCode != u"a0"_s) // its code could not refer to it
                pupils << p.pupilCode;
        }
        EXPECT_TRUE(
            SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, pupils, AutomaticCodes(int(pupils.size()))).isEmpty());
        EXPECT_EQ(YearConnection.scalar(u"SELECT count(*) FROM exmPhach WHERE MaMon = 'TOAN'"_s).toInt(), 11);
        EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"c6"_s}, {u"X"_s}), db::DbException);
        EXPECT_THROW(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"b1"_s}, {u"X"_s}), db::DbException);
        YearConnection.execute(u"DELETE FROM exmPhach WHERE Phach NOT IN ('P1', 'P6', 'V10')"_s);
    }
}

TEST_F(PaperCodesTest, GroupsSharingASubjectReadTheirOwnSittersOnly)
{
    // Six groups take TOAN and VAN: 01 (c1..c6) and 02 (d1) of the fixture;
    // 03 with codes of its own whose first and last records are stored under
    // the other case; 04 with codes just outside 03's at both ends (one beyond
    // ASCII, differing only in a case NOCASE does not fold), codes between
    // 01's, and two codes that 02 holds too, stored as bytes (04's zz did not
    // sit and 02's did, 04's yy sat and 02's did not: the join keeps them
    // apart); 05 with one candidate, his record under the other case; 06 with
    // none.
    const QStringList groups = {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s};
    for (const QString& group : groups.mid(2)) {
        addGroup(group, u"Khối "_s + group, group);
        addSubject(group, u"TOAN"_s, u"Toán"_s);
    }
    for (const QString& group : groups) // its bags counted from attendance
        addSubject(group, u"VAN"_s, u"Văn"_s);
    const struct
    {
        const char16_t* pupil;
        const char16_t* group;
        int room;
        int seat;
        const char16_t* number;
        bool sat;
    } more[] = {
        {u"m01", u"03", 1, 1, u"M1", true},  {u"M02", u"03", 1, 2, u"M2", true}, {u"MÉ", u"03", 2, 1, u"M3", true},
        {u"M00", u"04", 1, 1, u"N1", true},  {u"mé", u"04", 1, 2, u"N2", true},  {u"C2a", u"04", 2, 1, u"N3", true},
        {u"c45", u"04", 2, 2, u"N4", false}, {u"zz", u"04", 3, 1, u"N5", false}, {u"b9", u"04", 3, 2, u"N6", true},
        {u"yy", u"04", 3, 3, u"N7", true},   {u"c2B", u"05", 2, 1, u"P1", true},
    };
    for (const auto& m : more)
        addCandidate(QString::fromUtf16(m.pupil), QString::fromUtf16(m.group), m.room, m.seat,
                     QString::fromUtf16(m.number), m.sat ? QStringList{u"TOAN"_s, u"VAN"_s} : QStringList{});
    YearConnection.execute(u"UPDATE exmChitietThi SET MaHocSinh = 'M01' WHERE MaHocSinh = 'm01'"_s);
    YearConnection.execute(u"UPDATE exmChitietThi SET MaHocSinh = 'mÉ' WHERE MaHocSinh = 'MÉ'"_s);
    YearConnection.execute(u"UPDATE exmChitietThi SET MaHocSinh = 'C2b' WHERE MaHocSinh = 'c2B'"_s);
    YearConnection.execute(
        u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, SBD, PhongThi, SttPhongThi) "
        u"VALUES (CAST('zz' AS BLOB), '02', 'L09', 1, 2), (CAST('yy' AS BLOB), '02', 'L08', 1, 3)"_s);
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) "
                           u"VALUES ('TOAN', CAST('zz' AS BLOB), -1), ('VAN', CAST('zz' AS BLOB), -1), "
                           u"('TOAN', CAST('yy' AS BLOB), 0), ('VAN', CAST('yy' AS BLOB), 0)"_s);
    YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) VALUES "
                           u"('03', 'TOAN', 1, 'CTOAN1', 2), ('04', 'TOAN', 2, 'DTOAN2', 1), "
                           u"('04', 'TOAN', 3, 'DTOAN3', 1), ('05', 'TOAN', 2, '05TOAN2', 1)"_s);
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('MÉ', 'TOAN', 'Q3'), "
                           u"('M00', 'TOAN', 'Q0'), ('m01', 'TOAN', 'Q1'), ('zz', 'TOAN', 'Q9')"_s);

    ASSERT_EQ(bagged(joined(u"03"_s, u"TOAN"_s)), (QStringList{u"m01:Q1"_s, u"M02:-"_s, u"unbagged code Q3"_s}));
    ASSERT_EQ(bagged(joined(u"04"_s, u"TOAN"_s)),
              (QStringList{u"C2a:-"_s, u"b9:-"_s, u"yy:-"_s, u"unbagged code Q0"_s}));
    ASSERT_EQ(countedByJoin(u"04"_s, u"VAN"_s), (QStringList{u"1:2"_s, u"2:1"_s, u"3:2"_s}));
    ASSERT_EQ(bagged(joined(u"05"_s, u"TOAN"_s)), QStringList{u"c2B:-"_s});
    for (const QString& group : groups) {
        EXPECT_EQ(listed(group, u"TOAN"_s), bagged(joined(group, u"TOAN"_s))) << group.toStdString();
        EXPECT_EQ(counted(group, u"VAN"_s), countedByJoin(group, u"VAN"_s)) << group.toStdString();
    }
    // The save reads them so too: 03's bagged papers take their codes, 04's zz
    // is no paper.
    EXPECT_TRUE(SaveCodes(YearConnection, u"03"_s, u"TOAN"_s, {u"m01"_s, u"M02"_s}, AutomaticCodes(2)).isEmpty());
    EXPECT_THROW(SaveCodes(YearConnection, u"04"_s, u"TOAN"_s, {u"zz"_s}, {u"X"_s}), db::DbException);
}

TEST_F(PaperCodesTest, RoomsSeatsAndNumbersOfOtherKindsComeInTheJoinsOrder)
{
    // A seat stored as a real, a candidate number as bytes, rooms as a real
    // and as a text: the papers come in the join's order, and each room is a
    // bag of its own, in SQLite's order of values.
    addSubject(u"01"_s, u"VAN"_s, u"Văn"_s);
    for (const QString& pupil : {u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s})
        addCandidate(pupil, u"01"_s, 2, 1, u"K02"_s, {u"TOAN"_s, u"VAN"_s});
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = 0.5 WHERE MaHocSinh = 'e1'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET SBD = x'4b3031' WHERE MaHocSinh = 'e2'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 2.5 WHERE MaHocSinh = 'e3'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 'x' WHERE MaHocSinh = 'e4'"_s);
    EXPECT_EQ(listed(u"01"_s, u"TOAN"_s), bagged(joined(u"01"_s, u"TOAN"_s)));
    EXPECT_EQ(pupils(ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s).papers),
              (QStringList{u"c4"_s, u"e1"_s, u"c3"_s, u"c2"_s, u"e2"_s, u"c1"_s}));

    QStringList byJoin;
    db::Statement read(YearConnection,
                       u"SELECT k.PhongThi, count(*) FROM exmDangKyThi k JOIN exmChitietThi c ON c.MaMon = 'VAN' "
                       u"AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 WHERE k.MaNhom = '01' AND k.PhongThi <> 0 "
                       u"GROUP BY k.PhongThi ORDER BY k.PhongThi"_s);
    while (read.step())
        byJoin << QString::number(read.value(0).toLongLong()) + u':' + read.value(1).toString();
    EXPECT_EQ(byJoin.size(), 3);
    EXPECT_EQ(counted(u"01"_s, u"VAN"_s), byJoin);
}

// The rows of the subject's codes in the order they were added: "pupil
// (storage class):code".
QStringList codeRows()
{
    QStringList rows;
    db::Statement read(YearConnection, u"SELECT MaHocSinh, typeof(MaHocSinh), Phach FROM exmPhach "
                                       u"WHERE MaMon = 'TOAN' ORDER BY rowid"_s);
    while (read.step())
        rows << read.value(0).toString() + u'(' + read.value(1).toString() + u"):"_s + read.value(2).toString();
    return rows;
}

TEST_F(PaperCodesTest, PupilCodesAreWrittenAsTheirRowsHoldThem)
{
    // Two candidates of group 01 whose pupil codes are stored as blobs in
    // every table: a code's row naming them as text refers to no candidate.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, SBD, PhongThi, SttPhongThi) VALUES "
                           u"(CAST('b2' AS BLOB), '01', 'K08', 1, 3), (CAST('b1' AS BLOB), '01', 'K07', 2, 3)"_s);
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES "
                           u"('TOAN', CAST('b2' AS BLOB), -1), ('TOAN', CAST('b1' AS BLOB), -1)"_s);
    EXPECT_THROW(YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('b1', 'TOAN', 'X')"_s),
                 db::DbException);

    // Saved as the window saves a listing, then as a list given without it.
    SubjectPapers listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
    EXPECT_EQ(pupils(listing.papers), (QStringList{u"c4"_s, u"b2"_s, u"c3"_s, u"c2"_s, u"c1"_s, u"b1"_s}));
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, pupils(listing.papers), AutomaticCodes(6), &listing)
                    .isEmpty());
    EXPECT_EQ(codeRows(), (QStringList{u"b1(blob):6"_s, u"b2(blob):2"_s, u"c1(text):5"_s, u"c2(text):4"_s,
                                       u"c3(text):3"_s, u"c4(text):1"_s}));
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"b1"_s, u"c4"_s}, {u"Z6"_s, u"Z1"_s}).isEmpty());
    listing = ListSubjectPapers(YearConnection, u"01"_s, u"TOAN"_s);
    EXPECT_TRUE(SaveCodes(YearConnection, u"01"_s, u"TOAN"_s, {u"b2"_s}, {u"Z2"_s}, &listing).isEmpty());
    EXPECT_EQ(codeRows(), (QStringList{u"b1(blob):Z6"_s, u"b2(blob):Z2"_s, u"c1(text):5"_s, u"c2(text):4"_s,
                                       u"c3(text):3"_s, u"c4(text):Z1"_s}));
}

TEST_F(PaperCodesTest, CodesAreAddedInTheOrderOfThePupilCodesTexts)
{
    // Read beside the records in the key's order (d1, D2, d3, é5, É4), the
    // rows are still added in the order of the texts, capitals first.
    addCandidate(u"D2"_s, u"02"_s, 1, 2, u"L02"_s, {u"TOAN"_s});
    addCandidate(u"d3"_s, u"02"_s, 1, 3, u"L03"_s, {u"TOAN"_s});
    addCandidate(u"É4"_s, u"02"_s, 1, 4, u"L04"_s, {u"TOAN"_s});
    addCandidate(u"é5"_s, u"02"_s, 1, 5, u"L05"_s, {u"TOAN"_s});
    const SubjectPapers listing = ListSubjectPapers(YearConnection, u"02"_s, u"TOAN"_s);
    ASSERT_EQ(pupils(listing.papers), (QStringList{u"d1"_s, u"D2"_s, u"d3"_s, u"É4"_s, u"é5"_s}));
    EXPECT_TRUE(SaveCodes(YearConnection, u"02"_s, u"TOAN"_s, pupils(listing.papers), AutomaticCodes(5), &listing)
                    .isEmpty());
    EXPECT_EQ(codeRows(), (QStringList{u"D2(text):2"_s, u"d1(text):1"_s, u"d3(text):3"_s, u"É4(text):4"_s,
                                       u"é5(text):5"_s}));
}

} // namespace
