// The exam-group list reader: both orders, values as stored, and a read that
// fails reaching the caller.
#include "data/ExamGroupList.h"
#include "platform/db/DbError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a new temporary directory holding a year database with only the group table,
// filled with the same three groups in the same order.
class ExamGroupListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Create mode makes a new file inside the per-test directory, so no test sees rows another
        // test changed.
        year = db::Connection::open(dir.file(u"year.brx"_s), db::Connection::OpenMode::Create);
        year.execute(u"CREATE TABLE exmDSnhom (MaNhom TEXT PRIMARY KEY, TenNhom TEXT, GP TEXT)"_s);
        // Entered out of code order; a padded code and a missing name.
        for (const auto& [code, name] :
             {std::pair<QVariant, QVariant>{u"K9"_s, u"Khối 9"_s}, {u"K10 "_s, QVariant()}, {u"A1"_s, u"Nhóm A1"_s}})
            year.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES (?, ?)"_s, {code, name});
    }

    testsupport::TempDir dir;
    db::Connection year;
};

TEST_F(ExamGroupListTest, ReadsEveryGroupInTheAskedOrderAsStored)
{
    // The default order is by code as plain text: "A1", "K10 ", "K9", because '1' sorts before
    // '9'. The trailing blank of "K10 " is kept, not trimmed.
    const QList<ExamGroupEntry> byCode = ReadExamGroupList(year);
    const QList<ExamGroupEntry> wantByCode = {{u"A1"_s, u"Nhóm A1"_s}, {u"K10 "_s, QString()}, {u"K9"_s, u"Khối 9"_s}};
    EXPECT_EQ(byCode, wantByCode);
    // A name stored as Null comes back as a null QString, not merely an empty one.
    EXPECT_TRUE(byCode[1].name.isNull());

    // AsEntered returns the rows in insertion order: K9, then K10, then A1.
    const QList<ExamGroupEntry> entered = ReadExamGroupList(year, ExamGroupOrder::AsEntered);
    const QList<ExamGroupEntry> wantEntered = {{u"K9"_s, u"Khối 9"_s}, {u"K10 "_s, QString()}, {u"A1"_s, u"Nhóm A1"_s}};
    EXPECT_EQ(entered, wantEntered);
}

TEST_F(ExamGroupListTest, AnEmptyListAndAMissingTable)
{
    // An empty table gives an empty list, not an error.
    year.execute(u"DELETE FROM exmDSnhom"_s);
    EXPECT_TRUE(ReadExamGroupList(year).isEmpty());

    // With the table gone, the read must throw a DbException whose description names the table,
    // rather than return an empty list.
    year.execute(u"DROP TABLE exmDSnhom"_s);
    try {
        ReadExamGroupList(year, ExamGroupOrder::AsEntered);
        FAIL() << "a missing table was read as a list";
    } catch (const db::DbException& e) {
        EXPECT_TRUE(e.description().contains(u"exmDSnhom"_s)) << e.description().toStdString();
    }
}

TEST_F(ExamGroupListTest, AGroupsRoomsOnceEachInRoomOrder)
{
    // The registration table exists only in this test. The other tests read groups without it.
    year.execute(u"CREATE TABLE exmDangKyThi (MaHocSinh TEXT, MaNhom TEXT, PhongThi INTEGER)"_s);
    // Rooms stored out of order and repeated, one registration without a
    // room, room 0, and another group's room.
    const QList<std::tuple<QString, QString, QVariant>> rows
        = {{u"1"_s, u"K9"_s, 12},         {u"2"_s, u"K9"_s, 3}, {u"3"_s, u"K9"_s, 12},
           {u"4"_s, u"K9"_s, QVariant()}, {u"5"_s, u"K9"_s, 0}, {u"6"_s, u"A1"_s, 7}};
    for (const auto& [pupil, group, room] : rows)
        year.execute(u"INSERT INTO exmDangKyThi VALUES (?, ?, ?)"_s, {pupil, group, room});

    // Rooms come back distinct and ascending. K9's two rows in room 12 give one entry, room 0 is
    // kept, the Null room is left out, and A1's room 7 does not appear for K9.
    EXPECT_EQ(ReadExamGroupRooms(year, u"K9"_s), (QList<qint64>{0, 3, 12}));
    EXPECT_EQ(ReadExamGroupRooms(year, u"A1"_s), (QList<qint64>{7}));
    // A group with no registrations gives an empty list.
    EXPECT_TRUE(ReadExamGroupRooms(year, u"K10 "_s).isEmpty());
}

} // namespace
