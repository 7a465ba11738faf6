#include "NHDSHSFixture.h"

#include "candidates/OwnCandidateList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using owncandidates::ListRow;

namespace {

// The added rows continue from the last shown row before them; rows hidden
// as deleted are passed over, and every row before the import keeps its
// number.
TEST(OwnCandidateListNumbering, AddedRowsContinueTheShownList)
{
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
        {"nothing added", {u"1"_s, u"2"_s}, {false, false}, 2, {u"1"_s, u"2"_s}},
        {"added rows bring numbers of their own",
         {u"1"_s, u"9"_s, u"9"_s},
         {false, false, false},
         1,
         {u"1"_s, u"2"_s, u"3"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(owncandidates::NumberAfterImport(c.numbers, c.hidden, c.rowsBefore), c.expected);
    }
}

TEST(OwnCandidateListSave, RefusesTheFirstUnnamedRowAndSeesWhetherThereIsWork)
{
    ListRow named{.code = u"A1"_s, .name = u"An"_s};
    ListRow blank{.name = u"  "_s, .changed = true};
    ListRow deletedBlank{.code = u"A2"_s, .deleted = true};
    EXPECT_EQ(owncandidates::FirstUnnamedRow({named, blank}), 2);
    EXPECT_EQ(owncandidates::FirstUnnamedRow({deletedBlank, named}), 0); // a deleted row needs no name
    EXPECT_FALSE(owncandidates::HasWorkToSave({named}));
    EXPECT_TRUE(owncandidates::HasWorkToSave({named, deletedBlank}));
    EXPECT_FALSE(owncandidates::HasWorkToSave({ListRow{.name = u"Mới"_s, .deleted = true}})); // never stored
    EXPECT_TRUE(owncandidates::HasWorkToSave({ListRow{.name = u"Mới"_s, .changed = true}}));
}

class OwnCandidateListStore : public testsupport::NHDSHSFixture
{
};

// A group code with a quote is read and written as a value, and a save
// deletes, updates and adds in one go.
TEST_F(OwnCandidateListStore, ReadsAndSavesAGroupWhoseCodeHasAQuote)
{
    const QString group = u"O'1"_s;
    addGroup(group, u"Nhóm O'1"_s);
    addGroup(u"02"_s, u"Nhóm 2"_s);
    addCandidates(group, u"Q"_s, u"Quý"_s, 3);
    addCandidates(u"02"_s, u"B"_s, u"Bình"_s, 2);

    const QList<owncandidates::Candidate> read = owncandidates::ReadCandidates(YearConnection, group);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0).code, u"Q1"_s);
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
    const QStringList codes = owncandidates::SaveList(YearConnection, group, rows, 3);

    ASSERT_EQ(codes.size(), 4);
    EXPECT_TRUE(codes.at(0).isEmpty());
    EXPECT_EQ(codes.at(1), u"Q2"_s);
    EXPECT_EQ(codes.at(3).size(), 12);
    EXPECT_EQ(YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi WHERE MaHocSinh = 'Q1'"_s).toInt(), 0);
    EXPECT_EQ(YearConnection.scalar(u"SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'Q2'"_s).toString(),
              u"Quý đổi"_s);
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

} // namespace
