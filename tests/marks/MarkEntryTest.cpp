// What mark entry reads and writes: the rooms or bags of a group and the
// refusals, a room's candidates with their stored marks, and the save of
// only the changed marks in one transaction.
#include "marks/MarkEntry.h"

#include "MarkEntryFixture.h"
#include "common/Messages.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace markentry;

namespace {

class MarkEntryTest : public testsupport::MarkEntryFixture
{
};

const Subject Toan{u"TOAN"_s, u"Toán"_s, true};
const Subject TheDuc{u"TD"_s, u"Thể dục"_s, false};

TEST_F(MarkEntryTest, RoomsOrBagsAndTheRefusals)
{
    Listing rooms = LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Number);
    ASSERT_EQ(rooms.refusal, Refusal::None);
    EXPECT_EQ(rooms.subject.name, u"Toán"_s);
    EXPECT_TRUE(rooms.subject.numeric);
    ASSERT_EQ(rooms.entries.size(), 2);
    EXPECT_EQ(rooms.entries.at(1).room, 2);
    EXPECT_FALSE(LoadListing(YearConnection, u"01"_s, u"TD"_s, EntryBy::Name).subject.numeric);

    Listing bags = LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Code);
    ASSERT_EQ(bags.refusal, Refusal::None);
    ASSERT_EQ(bags.entries.size(), 2);
    EXPECT_EQ(bags.entries.at(0).bagCode, u"T01"_s);
    EXPECT_EQ(bags.entries.at(0).papers, 3);
    EXPECT_EQ(bags.entries.at(1).bagCode, u"T02"_s);

    // A room without a bag whose candidates hold no codes has nothing to
    // mark and is left out; with codes it is out of step.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, SttPhongThi) "
                           u"VALUES ('HS07', '01', 3, 1)"_s);
    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Code).entries.size(), 2);
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('HS07', 'TOAN', 'P31')"_s);
    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Code).refusal, Refusal::BagsOutOfStep);
    YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi) "
                           u"VALUES ('01', 'TOAN', 3, NULL)"_s);
    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Code).refusal, Refusal::BagsOutOfStep);

    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"LY"_s, EntryBy::Number).refusal, Refusal::NoSubject);
    EXPECT_EQ(LoadListing(YearConnection, u"02"_s, u"TOAN"_s, EntryBy::Number).refusal, Refusal::NoRooms);
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 0 WHERE MaHocSinh = 'HS07'"_s);
    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Number).refusal, Refusal::RoomMissing);
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = NULL WHERE MaHocSinh = 'HS07'"_s);
    EXPECT_EQ(LoadListing(YearConnection, u"01"_s, u"TOAN"_s, EntryBy::Number).refusal, Refusal::RoomMissing);
}

TEST_F(MarkEntryTest, ARoomsCandidatesInSeatOrderWithTheirMarks)
{
    // A candidate without an exam-day record of the subject is not listed.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, SttPhongThi) "
                           u"VALUES ('HS07', '01', 1, 0)"_s);
    const QList<Candidate> byNumber = LoadRoom(YearConnection, u"01"_s, u"TOAN"_s, 1, EntryBy::Number);
    QStringList rows;
    for (const Candidate& c : byNumber)
        rows << c.seat + u' ' + c.label + u' ' + (c.sat ? u"sat"_s : u"absent"_s) + u' '
                + (c.mark ? QString::number(*c.mark) : u"-"_s);
    EXPECT_EQ(rows, (QStringList{u"1 A001 sat -"_s, u"2 A002 absent -"_s, u"3 A003 sat 7.5"_s, u"4 A004 sat 9.3"_s}));
    EXPECT_EQ(LoadRoom(YearConnection, u"01"_s, u"TOAN"_s, 1, EntryBy::Name).at(0).label, u"Tên HS01"_s);
    // By code only those holding a code for the subject.
    QStringList codes;
    for (const Candidate& c : LoadRoom(YearConnection, u"01"_s, u"TOAN"_s, 1, EntryBy::Code))
        codes << c.label;
    EXPECT_EQ(codes, (QStringList{u"P11"_s, u"P13"_s, u"P14"_s}));
}

TEST_F(MarkEntryTest, OnlyChangedMarksAreWrittenInOneTransaction)
{
    MarkChanges changes;
    changes.setStored(u"HS01"_s, std::nullopt);
    changes.setStored(u"HS03"_s, 7.5);
    changes.setStored(u"HS04"_s, 9.3);
    changes.set(u"HS01"_s, 7.25);
    changes.set(u"HS03"_s, 7.5); // back to the stored mark: nothing to write
    changes.set(u"HS04"_s, std::nullopt);
    EXPECT_EQ(changes.changes().size(), 2);
    SaveMarks(YearConnection, Toan, changes, LetterGradeSet());
    EXPECT_EQ(markLog(), (QStringList{u"D HS04"_s, u"I HS01"_s}));
    EXPECT_EQ(mark(u"HS01"_s), u"7.25"_s);
    EXPECT_EQ(mark(u"HS04"_s), QString());

    // A failing write leaves every mark as it was.
    changes.saved();
    changes.set(u"HS01"_s, 8);
    changes.set(u"HS05"_s, 6);
    YearConnection.execute(u"CREATE TEMP TRIGGER RefuseHS05 BEFORE INSERT ON exmDiem WHEN NEW.MaHocSinh = 'HS05' "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_THROW(SaveMarks(YearConnection, Toan, changes, LetterGradeSet()), db::DbException);
    EXPECT_EQ(mark(u"HS01"_s), u"7.25"_s);
    EXPECT_EQ(mark(u"HS05"_s), QString());
}

TEST_F(MarkEntryTest, ASaveRefusesMarksTheSubjectCannotHoldAndWritesNothing)
{
    // Letter grades A 7, B 5, C 4 and G 12 (a grade's value may pass 10).
    LetterGradeSet grades;
    grades.G.markValue = 12;
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const Subject& subject;
        double mark;
        bool saved;
    } cases[] = {
        {Toan, 0, true},      {Toan, 10, true},          {Toan, 7.25, true},          {Toan, 11, false},
        {Toan, -1, false},    {Toan, -0.01, false},      {Toan, 10.01, false},        {Toan, infinity, false},
        {Toan, 1e300, false}, {Toan, -infinity, false},  {Toan, std::nan(""), false}, {TheDuc, 7, true},
        {TheDuc, 4, true},    {TheDuc, 12, true},        {TheDuc, 6, false},          {TheDuc, 10, false},
        {TheDuc, -1, false},  {TheDuc, infinity, false},
    };
    for (const auto& c : cases) {
        const QString label = u"%1 %2"_s.arg(c.subject.code).arg(c.mark);
        EXPECT_EQ(MarkAccepted(c.mark, c.subject.numeric, grades), c.saved) << qPrintable(label);
        // With a good mark beside it: the whole save goes through, or none of it.
        MarkChanges changes;
        changes.setStored(u"HS03"_s, std::nullopt);
        changes.set(u"HS01"_s, 4);
        changes.set(u"HS03"_s, c.mark);
        if (c.saved) {
            EXPECT_NO_THROW(SaveMarks(YearConnection, c.subject, changes, grades)) << qPrintable(label);
        } else {
            try {
                SaveMarks(YearConnection, c.subject, changes, grades);
                ADD_FAILURE() << "saved " << qPrintable(label);
            } catch (const db::DbException& e) {
                EXPECT_EQ(e.number(), db::ErrorCode::InvalidArgument) << qPrintable(label);
                EXPECT_TRUE(e.description().contains(u"HS03"_s)) << qPrintable(e.description());
            }
            EXPECT_EQ(markLog(), QStringList()) << qPrintable(label);
        }
        YearConnection.execute(u"DELETE FROM exmDiem WHERE MaHocSinh IN ('HS01', 'HS03')"_s);
        YearConnection.execute(u"DELETE FROM MarkLog"_s);
    }
    // Deleting a mark needs no value.
    MarkChanges remove;
    remove.setStored(u"HS04"_s, 9.3);
    remove.set(u"HS04"_s, std::nullopt);
    SaveMarks(YearConnection, Toan, remove, grades);
    EXPECT_EQ(mark(u"HS04"_s), QString());
}

TEST(MarkEntryAllowedTest, StageLevelAndData)
{
    EXPECT_TRUE(MarkEntryAllowed(true, 1, 4, 0));
    EXPECT_TRUE(MarkEntryAllowed(true, 1, 4, 1));
    EXPECT_FALSE(MarkEntryAllowed(true, 1, 4, 2));
    EXPECT_FALSE(MarkEntryAllowed(true, 1, 3, 0));
    EXPECT_FALSE(MarkEntryAllowed(true, 1, 5, 0));
    EXPECT_FALSE(MarkEntryAllowed(true, 0, 4, 0));
    EXPECT_FALSE(MarkEntryAllowed(false, 1, 4, 0));
}

} // namespace

// A refused mark is named with every digit it holds, in the Vietnamese reason
// the mark-entry window shows under "Lỗi số": 10.0000001 is not "10".
TEST_F(MarkEntryTest, ARefusedMarkIsNamedAsTyped)
{
    MarkChanges changes;
    changes.set(u"HS03"_s, 10.0000001);
    try {
        SaveMarks(YearConnection, Toan, changes, LetterGradeSet());
        ADD_FAILURE() << "10.0000001 saved";
    } catch (const db::DbException&) {
        messages().expectMessage();
        ShowErrorNumber(CaptureError(), nullptr, u"SaveData"_s);
    }
    EXPECT_EQ(messages().last().text,
              u"Lỗi số 3001: Điểm 10.0000001 của học sinh HS03 không phải là điểm hợp lệ của môn TOAN. Chưa có điểm "
              u"nào được ghi.<ie><bo Đóng>"_s);
    EXPECT_TRUE(markLog().isEmpty());
}
