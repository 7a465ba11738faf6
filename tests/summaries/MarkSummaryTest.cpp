// The figures of the mark summaries against a hand-worked exam
// (MarkSummaryFixture.h): the grid's cells (letter grades, marks kept in
// single precision, empty cells for Null), the statistics with their running
// rounding and half-to-even averages, the refusals with nothing past them,
// failed queries, and codes with quotes reaching SQL bound.
#include "summaries/MarkSummary.h"

#include "MarkSummaryFixture.h"
#include "data/SchoolData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace marksummary;

namespace {

class MarkSummaryTest : public testsupport::MarkSummaryFixture
{
protected:
    SummaryFigures load(Scope scope, const QString& group, qint64 room, int* failures = nullptr)
    {
        return LoadSummary(YearConnection, scope, group, u"Khối 10"_s, room, [failures] {
            if (failures)
                ++*failures;
        });
    }
};

const QStringList Header = {u"STT"_s,     u"SBD"_s,     u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Toán"_s,
                            u"Ngữ văn"_s, u"Thể dục"_s, u"Điểm cộng"_s, u"Trừ điểm"_s,  u"Tổng điểm"_s};

// Room 1, by hand. Grid: HS01's TD mark equals G's value (G); HS02's 7.3 is
// held in single precision; HS02's TD 6.5 is at least B's 5 (D); HS03 has
// VAN 4 though absent.
// Statistics over S = 3 subjects:
//   TOAN n 3, sat 2:           Pa = round(66.67)        = 67
//   VAN  n 3, sat 1, level 1:  Pa = round(33.33 + 67)   = 100, P1 = 33
//        (HS03's level 2 without sitting counts nowhere)
//   TD   n 2, sat 2, level 3:  Pa = round(100 + 100)    = 200, P3 = 50
//   A = 5 → 5/3 → 2, Pa 200/3 → 67; C1 1/3 → 0, P1 33/3 → 11; C3 → 0,
//   P3 50/3 → 17; bonus 1 of 3 (HS02's 0 does not count), penalty 1 of 3.
TEST_F(MarkSummaryTest, RoomSummaryOfTheHandWorkedRoom)
{
    int failures = 0;
    const SummaryFigures f = load(Scope::Room, u"01"_s, 1, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(f.stop, Stop::None);
    EXPECT_EQ(f.roomLine, u"Phòng thi số : 1"_s);
    EXPECT_EQ(f.groupLine, u"Nhóm thi : Khối 10"_s);
    EXPECT_EQ(f.countLine, u"Số lượng thí sinh trong phòng thi : 3"_s);
    EXPECT_EQ(f.header, Header);
    EXPECT_EQ(f.columnWidths, (std::vector<int>{600, 1300, 2500, 1300, 1300, 1300, 1300, 1300, 1300, 1300, 1300}));
    const std::vector<QStringList> rows = {
        {u"1"_s,
         u"A01"_s,
         u"Nguyễn Văn An"_s,
         u"05/03/2008"_s,
         u"Nam"_s,
         u"7.5"_s,
         u"6.25"_s,
         u"G"_s,
         u"0.5"_s,
         {},
         u"21.25"_s},
        {u"2"_s, u"A02"_s, u"Trần Thị Bình"_s, {}, u"Nữ"_s, u"7.3"_s, {}, u"D"_s, u"0"_s, u"1"_s, u"7.3"_s},
        {u"3"_s, {}, u"Lê Cường"_s, u"31/12/2008"_s, u"Nữ"_s, {}, u"4"_s, {}, {}, {}, {}},
    };
    EXPECT_EQ(f.rows, rows);
    const std::array<QString, 6> lines = {
        u"Số thí sinh dự thi : 2 [Chiếm : 67%]"_s,
        u"Số thí sinh bị thông báo nhắc nhở : 0 [Chiếm : 11%]"_s,
        u"Số thí sinh bị lập biên bản : 0 [Chiếm : 0%]"_s,
        u"Số thí sinh bị cảnh cáo, trừ điểm : 0 [Chiếm : 17%]"_s,
        u"Số học sinh được thưởng điểm : 1 [Chiếm : 33.3333333333333%]"_s,
        u"Số học sinh bị phạt điểm : 1 [Chiếm : 33.3333333333333%]"_s,
    };
    EXPECT_EQ(f.statistics, lines);
}

// The whole group: six candidates, the one without a room first, then by
// room and seat; the exam-day figures as in room 1 (nobody else has rows),
// bonus 1 of 6, penalty 2 of 6 (HS02's 1 and HS04's 0.25).
TEST_F(MarkSummaryTest, GroupSummaryTakesEveryCandidateOfTheGroup)
{
    const SummaryFigures f = load(Scope::Group, u"01"_s, -1);
    EXPECT_EQ(f.stop, Stop::None);
    EXPECT_EQ(f.roomLine, u"Số lượng phòng thi : 2"_s);
    EXPECT_EQ(f.countLine, u"Tổng số học sinh trong nhóm : 6"_s);
    EXPECT_EQ(f.columnWidths[0], 800);
    EXPECT_EQ(f.columnWidths[1], 1500);
    EXPECT_EQ(f.columnWidths[2], 2500);
    QStringList names;
    for (const QStringList& row : f.rows)
        names << row.at(2);
    EXPECT_EQ(names,
              (QStringList{u"Võ Em"_s, u"Đỗ Giang"_s, u"Nguyễn Văn An"_s, u"Trần Thị Bình"_s, u"Lê Cường"_s,
                           u"Phạm Dũng"_s}));
    EXPECT_EQ(f.rows.back(),
              (QStringList{u"6"_s, u"A04"_s, u"Phạm Dũng"_s, {}, u"Nam"_s, u"10"_s, {}, {}, {}, u"0.25"_s, u"10"_s}));
    const std::array<QString, 6> lines = {
        u"Số thí sinh đã dự thi : 2 [Chiếm : 67%]"_s,
        u"Số thí sinh bị thông báo nhắc nhở : 0 [Chiếm : 11%]"_s,
        u"Số thí sinh bị lập biên bản : 0 [Chiếm : 0%]"_s,
        u"Số thí sinh bị cảnh cáo, trừ điểm : 0 [Chiếm : 17%]"_s,
        u"Số thí sinh được thưởng điểm : 1 [Chiếm : 16.6666666666667%]"_s,
        u"Số thí sinh bị phạt điểm : 2 [Chiếm : 33.3333333333333%]"_s,
    };
    EXPECT_EQ(f.statistics, lines);
}

// Marks and records saved in no seat order, their codes in another case, a
// seat shared and a seat missing, rows of a subject outside the group: each
// mark lands in its candidate's row and its subject's column; the rest counts
// nowhere. With HS10's sitting of TOAN at level 1:
//   TOAN n 4, sat 3, level 1:  Pa = 75, P1 = 25
//   VAN  n 3, sat 1, level 1:  Pa = round(33.33 + 75) = 108, P1 = round(33.33 + 25) = 58
//   TD   n 2, sat 2, level 3:  Pa = 208, P3 = 50
//   A 6 → 2, Pa 208/3 → 69; C1 2/3 → 1, P1 58/3 → 19; C3 1/3 → 0, P3 50/3 → 17.
TEST_F(MarkSummaryTest, GroupSummaryMatchesRowsSavedOutOfSeatOrder)
{
    const QVariant none;
    addCandidate({u"HS09"_s, u"01"_s, 1, 2, u"A09"_s, u"Hà Ích"_s, none, 0, none, none, none});
    addCandidate({u"HS10"_s, u"01"_s, 2, none, u"A10"_s, u"Lý Kim"_s, none, -1, none, none, none});
    mark(u"HS10"_s, u"td"_s, 7);
    mark(u"HS10"_s, u"toan"_s, 5.5);
    mark(u"HS09"_s, u"XX"_s, 9);
    mark(u"HS09"_s, u"Van"_s, 3);
    mark(u"HS09"_s, u"TD"_s, none);
    examDay(u"HS09"_s, u"XX"_s, true, 2);
    examDay(u"HS10"_s, u"toan"_s, true, 1);

    const SummaryFigures f = load(Scope::Group, u"01"_s, -1);
    ASSERT_EQ(f.stop, Stop::None);
    QStringList names;
    for (const QStringList& row : f.rows)
        names << row.at(2);
    EXPECT_EQ(names, (QStringList{u"Võ Em"_s, u"Đỗ Giang"_s, u"Nguyễn Văn An"_s, u"Trần Thị Bình"_s, u"Hà Ích"_s,
                                  u"Lê Cường"_s, u"Lý Kim"_s, u"Phạm Dũng"_s}));
    EXPECT_EQ(f.rows[3].mid(5, 3), (QStringList{u"7.3"_s, {}, u"D"_s}));
    EXPECT_EQ(f.rows[4].mid(5, 3), (QStringList{{}, u"3"_s, {}}));
    EXPECT_EQ(f.rows[6].mid(5, 3), (QStringList{u"5.5"_s, {}, u"K"_s}));
    EXPECT_EQ(f.rows[7].mid(5, 3), (QStringList{u"10"_s, {}, {}}));
    const std::array<QString, 6> lines = {
        u"Số thí sinh đã dự thi : 2 [Chiếm : 69%]"_s,
        u"Số thí sinh bị thông báo nhắc nhở : 1 [Chiếm : 19%]"_s,
        u"Số thí sinh bị lập biên bản : 0 [Chiếm : 0%]"_s,
        u"Số thí sinh bị cảnh cáo, trừ điểm : 0 [Chiếm : 17%]"_s,
        u"Số thí sinh được thưởng điểm : 1 [Chiếm : 12.5%]"_s,
        u"Số thí sinh bị phạt điểm : 2 [Chiếm : 25%]"_s,
    };
    EXPECT_EQ(f.statistics, lines);
}

// Room 2 has no exam-day rows: lines 0 to 3 stay empty, 4 and 5 are there.
TEST_F(MarkSummaryTest, ARoomWithoutExamDayRowsHasOnlyTheBonusLines)
{
    const SummaryFigures f = load(Scope::Room, u"01"_s, 2);
    EXPECT_EQ(f.stop, Stop::None);
    ASSERT_EQ(f.rows.size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(f.statistics[size_t(i)].isEmpty()) << i;
    EXPECT_EQ(f.statistics[4], u"Số học sinh được thưởng điểm : 0 [Chiếm : 0%]"_s);
    EXPECT_EQ(f.statistics[5], u"Số học sinh bị phạt điểm : 1 [Chiếm : 100%]"_s);
}

// Each refusal stops the load with nothing past it: no figure of a step not
// reached, so a window never shows a stale one.
TEST_F(MarkSummaryTest, RefusalsStopWithNothingPastThem)
{
    struct Case
    {
        Scope scope;
        QString group;
        qint64 room;
        Stop stop;
        QString roomLine, countLine;
        bool header;
    };
    const Case cases[] = {
        {Scope::Room, u"02"_s, 1, Stop::NoSubject, u"Phòng thi số : 1"_s, {}, false},
        {Scope::Room, u"05"_s, 3, Stop::NoCandidate, u"Phòng thi số : 3"_s, {}, true},
        {Scope::Group, u"03"_s, -1, Stop::NoRoom, {}, {}, false},
        {Scope::Group, u"04"_s, -1, Stop::NoRoom, {}, {}, false}, // a Null room count stops too
        {Scope::Group, u"05"_s, -1, Stop::NoGroupPupil, u"Số lượng phòng thi : 2"_s, {}, false},
        {Scope::Group, u"02"_s, -1, Stop::NoSubject, u"Số lượng phòng thi : 1"_s, u"Tổng số học sinh trong nhóm : 1"_s,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        int failures = 0;
        const SummaryFigures f = load(c.scope, c.group, c.room, &failures);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(f.stop, c.stop);
        EXPECT_FALSE(StopMessage(c.stop).isEmpty());
        EXPECT_EQ(f.groupLine, u"Nhóm thi : Khối 10"_s);
        EXPECT_EQ(f.roomLine, c.roomLine);
        EXPECT_EQ(f.countLine, c.countLine);
        EXPECT_EQ(!f.header.isEmpty(), c.header);
        EXPECT_TRUE(f.rows.empty());
        for (const QString& line : f.statistics)
            EXPECT_TRUE(line.isEmpty());
    }
}

// A failed candidate count is reported and stops the load before anything
// is read from it; a failed exam-day read is reported and costs lines 0 to
// 3 only.
TEST_F(MarkSummaryTest, FailedQueriesAreReportedAndReadNothingFurther)
{
    {
        YearConnection.execute(u"ALTER TABLE exmChitietThi RENAME TO exmChitietThiAway"_s);
        int failures = 0;
        const SummaryFigures f = load(Scope::Room, u"01"_s, 1, &failures);
        YearConnection.execute(u"ALTER TABLE exmChitietThiAway RENAME TO exmChitietThi"_s);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(f.stop, Stop::None);
        EXPECT_EQ(f.rows.size(), 3u);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(f.statistics[size_t(i)].isEmpty()) << i;
        EXPECT_FALSE(f.statistics[4].isEmpty());
    }
    {
        YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiAway"_s);
        int failures = 0;
        const SummaryFigures f = load(Scope::Group, u"01"_s, -1, &failures);
        YearConnection.execute(u"ALTER TABLE exmDangKyThiAway RENAME TO exmDangKyThi"_s);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(f.stop, Stop::QueryFailed);
        EXPECT_TRUE(StopMessage(f.stop).isEmpty()); // the failure's own report says so
        EXPECT_EQ(f.roomLine, u"Số lượng phòng thi : 2"_s);
        EXPECT_TRUE(f.countLine.isEmpty());
        EXPECT_TRUE(f.header.isEmpty());
        for (const QString& line : f.statistics)
            EXPECT_TRUE(line.isEmpty());
    }
}

TEST_F(MarkSummaryTest, RoomsAndCodesWithQuotesReachTheQueriesBound)
{
    EXPECT_EQ(ReadRooms(YearConnection, u"01"_s), (std::vector<qint64>{0, 1, 2})); // Null left out, 0 kept
    EXPECT_TRUE(ReadRooms(YearConnection, u"03"_s).empty());
    EXPECT_EQ(ReadRooms(YearConnection, u"0'6"_s), std::vector<qint64>{7});
    const SummaryFigures f = load(Scope::Room, u"0'6"_s, 7);
    EXPECT_EQ(f.stop, Stop::None);
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].at(5), u"8"_s);
    EXPECT_EQ(load(Scope::Group, u"0'6"_s, -1).countLine, u"Tổng số học sinh trong nhóm : 1"_s);
    // The room is bound as a number: another room of the group reads nothing.
    EXPECT_EQ(load(Scope::Room, u"0'6"_s, 1).stop, Stop::NoCandidate);
}

TEST(MarkSummaryTexts, MarksInTheirGeneralDecimalForm)
{
    const std::pair<double, QString> cases[] = {
        {8, u"8"_s},           {7.5, u"7.5"_s},     {6.25, u"6.25"_s}, {double(7.3f), u"7.3"_s},
        {0.1 + 0.2, u"0.3"_s}, {21.25, u"21.25"_s}, {0, u"0"_s},       {double(9.65f), u"9.65"_s},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(MarkText(value), text) << value;
    const LetterGradeSet grades;
    const std::pair<double, QString> letters[]
        = {{9, u"G"_s}, {8.99, u"K"_s}, {7, u"K"_s}, {5, u"D"_s}, {4.9, u"KD"_s}};
    for (const auto& [value, text] : letters)
        EXPECT_EQ(SubjectMarkText(value, 2, grades, 3), text) << value;
    EXPECT_EQ(SubjectMarkText(9, 1, grades, 3), u"9"_s);
}

// The statistics' rounding: running sums rounded after every subject,
// averages rounded half to even, subjects without rows counted in S.
TEST(MarkSummaryTexts, StatisticsRoundTheRunningSumAndAverageHalfToEven)
{
    const auto rows = [](qint64 subject, int sat, int absent) {
        std::vector<ExamDayRow> out;
        for (int i = 0; i < sat + absent; ++i)
            out.push_back({subject, i < sat, 0});
        return out;
    };
    const auto join = [](std::vector<ExamDayRow> a, const std::vector<ExamDayRow>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    constexpr qint64 X = 11, Y = 12, Z = 13;
    const std::vector<Subject> two = {{X, u"X"_s, {}, 1}, {Y, u"Y"_s, {}, 1}};
    struct Case
    {
        const char* what;
        std::vector<ExamDayRow> rows;
        qint64 sitters, percent;
        QString line;
    };
    const Case cases[] = {
        {"one subject at 100 %, one without rows", rows(X, 1, 0), 1, 100, u"Số thí sinh dự thi : 0 [Chiếm : 50%]"_s},
        {"1 of 3 in each: 33, then 66", join(rows(X, 1, 2), rows(Y, 1, 2)), 2, 66,
         u"Số thí sinh dự thi : 1 [Chiếm : 33%]"_s},
        {"5 sitters over 2 subjects give 2", join(rows(X, 3, 2), rows(Y, 2, 0)), 5, 160,
         u"Số thí sinh dự thi : 2 [Chiếm : 80%]"_s},
        {"7 sitters over 2 subjects give 4", join(rows(X, 4, 0), rows(Y, 3, 0)), 7, 200,
         u"Số thí sinh dự thi : 4 [Chiếm : 100%]"_s},
        {"rows of another subject count nowhere", rows(Z, 3, 0), 0, 0, u"Số thí sinh dự thi : 0 [Chiếm : 0%]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExamDayTotals t = TallyExamDay(two, c.rows);
        EXPECT_EQ(t.sitters, c.sitters);
        EXPECT_EQ(t.sitterPercent, c.percent);
        EXPECT_EQ(ExamDayLines(t, Scope::Room)[0], c.line);
    }
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(66.5), 66);
}

} // namespace
