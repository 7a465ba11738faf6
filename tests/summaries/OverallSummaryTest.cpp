// The overall summary's figures against the hand-worked exam of the fixture:
// cells of the candidates who sat with a mark, rooms without figures, room 0,
// candidates without a room and marks of other subjects left out, the
// totals, the refusals, and the figures' texts.
#include "summaries/OverallSummary.h"

#include "OverallSummaryFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace overallsummary;

namespace {

// The tests later in this file add group 05 on top of this exam; fillExam leaves that group
// unused.
class OverallSummaryTest : public testsupport::OverallSummaryFixture
{
protected:
    void SetUp() override
    {
        OverallSummaryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fillExam();
    }
};

TEST_F(OverallSummaryTest, FiguresOfTheGroupWorkedOutByHand)
{
    const SummaryRows rows = ReadSummaryRows(YearConnection, u"01"_s);
    EXPECT_EQ(CheckSummary(rows), Refusal::None);
    const Summary s = ComputeSummary(rows);
    ASSERT_EQ(s.subjects.size(), 3);
    EXPECT_EQ(s.subjects[0].code, u"S1"_s);
    EXPECT_EQ(s.subjects[2].regulationType, 2);
    // Room 0 sorts first as a real room. Room 3 is listed though D1's only mark is Null. N1, who
    // has no room, adds no room.
    EXPECT_EQ(s.rooms, (QList<qint64>{0, 1, 2, 3}));
    ASSERT_TRUE(s.groupTotal);
    // A subject's group figure averages its room figures, not its marks. S1 is (4 + 6.5 + 6.5) / 3
    // = 17/3 rather than 36.5 / 6, S2 is (7.3 + 6.5) / 2 = 6.9 and S3 is (8 + 4) / 2 = 6. The
    // group total averages these three to 6.19, which is not the mean of the room totals, (4 +
    // 7.27 + 5.67) / 3 ≈ 5.64.
    EXPECT_DOUBLE_EQ(*s.groupTotal, (17.0 / 3 + 6.9 + 6.0) / 3);
    EXPECT_DOUBLE_EQ(*s.roomTotals[1], 21.8 / 3);
    // A listed room without any figure has an empty optional total, which the grid below shows as
    // empty cells.
    EXPECT_FALSE(s.roomTotals[3]);

    // The letter-marked S3 shows letters in the room and group rows alike (8 → K, 4 → KD, 6 → D),
    // while the total column stays numeric. The group row takes the next STT, 5.
    const SummaryGrid grid = SummaryGridTexts(s, LetterGradeSet(), 3);
    EXPECT_EQ(grid.header, (QStringList{u"STT"_s, u"Phòng thi"_s, u"Toán"_s, u"Văn"_s, u"Giáo dục"_s, u"Tổng hợp"_s}));
    const std::vector<QStringList> expected = {
        {u"1"_s, u"0"_s, u"4"_s, u""_s, u""_s, u"4"_s},
        {u"2"_s, u"1"_s, u"6.5"_s, u"7.3"_s, u"K"_s, u"7.27"_s},
        {u"3"_s, u"2"_s, u"6.5"_s, u"6.5"_s, u"KD"_s, u"5.67"_s},
        {u"4"_s, u"3"_s, u""_s, u""_s, u""_s, u""_s},
        {u"5"_s, u"Tổng hợp"_s, u"5.67"_s, u"6.9"_s, u"D"_s, u"6.19"_s},
    };
    EXPECT_EQ(grid.rows, expected);
}

TEST_F(OverallSummaryTest, ACandidateWithoutARoomCountsInNoTotal)
{
    // Alone in his group, he leaves nothing to show.
    addGroup(u"05"_s, u"Khối 8"_s);
    addSubject(u"05"_s, u"S1"_s, 1);
    addCandidate(u"H1"_s, u"05"_s, QVariant());
    sat(u"H1"_s, u"S1"_s, true, 9);
    const SummaryRows rows = ReadSummaryRows(YearConnection, u"05"_s);
    // Rooms come only from candidates who have one, so this group reads no rooms and is refused as
    // having no marks, although a mark exists.
    EXPECT_TRUE(rows.rooms.isEmpty());
    EXPECT_EQ(CheckSummary(rows), Refusal::NoMarks);

    // Beside a candidate of room 1 the totals are room 1's alone.
    addCandidate(u"H2"_s, u"05"_s, 1);
    sat(u"H2"_s, u"S1"_s, true, 5);
    // H1's 9 is still stored, yet the group row shows H2's 5 alone.
    const Summary s = ComputeSummary(ReadSummaryRows(YearConnection, u"05"_s));
    EXPECT_EQ(SummaryGridTexts(s, LetterGradeSet(), 3).rows.back(),
              (QStringList{u"2"_s, u"Tổng hợp"_s, u"5"_s, u"5"_s}));
}

TEST_F(OverallSummaryTest, ASubjectsCodesInAnyCaseMakeOneCellPerRoom)
{
    // The store matches codes without regard to case: s1 and S1 are one
    // subject, its marks averaged together in each room, rooms kept apart
    // whatever order the candidates were registered in.
    addGroup(u"05"_s, u"Khối 8"_s);
    addSubject(u"05"_s, u"S1"_s, 1);
    const struct
    {
        const char16_t* pupil;
        int room;
        const char16_t* code;
        double mark;
    } marks[] = {{u"K1", 2, u"S1", 4}, {u"K2", 1, u"s1", 9}, {u"K3", 2, u"s1", 5}, {u"K4", 1, u"S1", 6}};
    for (const auto& m : marks) {
        addCandidate(QString::fromUtf16(m.pupil), u"05"_s, m.room);
        sat(QString::fromUtf16(m.pupil), QString::fromUtf16(m.code), true, m.mark);
    }
    const SummaryRows rows = ReadSummaryRows(YearConnection, u"05"_s);
    // The cells hold one entry per room and subject, so the four marks collapse into two cells
    // despite the mixed case.
    EXPECT_EQ(rows.cells.size(), 2u);
    const Summary s = ComputeSummary(rows);
    // Room 1 is (9 + 6) / 2 = 7.5 and room 2 is (4 + 5) / 2 = 4.5. The rooms are listed ascending
    // though K1 of room 2 was registered first. The group row is (7.5 + 4.5) / 2 = 6.
    const std::vector<QStringList> expected = {
        {u"1"_s, u"1"_s, u"7.5"_s, u"7.5"_s},
        {u"2"_s, u"2"_s, u"4.5"_s, u"4.5"_s},
        {u"3"_s, u"Tổng hợp"_s, u"6"_s, u"6"_s},
    };
    EXPECT_EQ(SummaryGridTexts(s, LetterGradeSet(), 3).rows, expected);
}

TEST_F(OverallSummaryTest, RefusalsAndOtherGroups)
{
    const struct
    {
        const char16_t* group;
        Refusal refusal;
        const char16_t* message;
    } cases[] = {
        {u"02", Refusal::None, u""},
        {u"03", Refusal::NoMarks, u"Chưa có thi sinh nào tham dự thi hoặc chưa có điểm thi.<bo Thoát><ix>"},
        {u"04", Refusal::NoSubjects, u"Nhóm thi chưa được phân công môn thi!<bo Thoát><ix>"},
        {u"99", Refusal::NoMarks, u"Chưa có thi sinh nào tham dự thi hoặc chưa có điểm thi.<bo Thoát><ix>"},
    };
    for (const auto& c : cases) {
        const QString group = QString::fromUtf16(c.group);
        SCOPED_TRACE(group.toStdString());
        const SummaryRows rows = ReadSummaryRows(YearConnection, group);
        // Group 03's only candidate did not sit. Group 04 is refused for lacking subjects although
        // G1 has a mark, while the unknown group 99, with neither subjects nor candidates, is
        // refused for having no marks. The message of Refusal::None is the empty text.
        EXPECT_EQ(CheckSummary(rows), c.refusal);
        EXPECT_EQ(RefusalMessage(c.refusal), QString::fromUtf16(c.message));
    }
    // Group 02 sees only its own candidate.
    const SummaryGrid grid = SummaryGridTexts(ComputeSummary(ReadSummaryRows(YearConnection, u"02"_s)), {}, 3);
    EXPECT_EQ(grid.rows,
              (std::vector<QStringList>{{u"1"_s, u"1"_s, u"1"_s, u"1"_s}, {u"2"_s, u"Tổng hợp"_s, u"1"_s, u"1"_s}}));
}

TEST(OverallSummaryTexts, FiguresAndLetterGrades)
{
    const struct
    {
        double value;
        const char16_t* number;
        const char16_t* letter;
    } cases[] = {
        {20.0 / 3, u"6.67", u"D"}, {7.125, u"7.13", u"K"}, {8, u"8", u"K"},
        {7.3, u"7.3", u"K"},       {7, u"7", u"K"},        {6.99, u"6.99", u"D"},
        {9, u"9", u"G"},           {4.5, u"4.5", u"KD"},   {0.1 + 0.2, u"0.3", u"KD"},
        {100, u"100", u"G"},       {0, u"0", u"KD"},       {double(7.3f), u"7.3", u"K"},
    };
    const Subject numeric{u"S1"_s, u"Toán"_s, 1};
    const Subject letters{u"S3"_s, u"Giáo dục"_s, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // NumberText rounds to two decimals and drops trailing zeros: 20/3 → 6.67 and 7.125 →
        // 7.13. The sum 0.1 + 0.2 and the widened float 7.3 come out as 0.3 and 7.3, and whole
        // values show no point.
        EXPECT_EQ(NumberText(c.value), QString::fromUtf16(c.number));
        EXPECT_EQ(FigureText(c.value, numeric, LetterGradeSet(), 3), QString::fromUtf16(c.number));
        // A letter grade's lower bound is inclusive, so 7 → K and 9 → G, while 6.99 stays D. For a
        // numeric subject the figure text equals NumberText.
        EXPECT_EQ(FigureText(c.value, letters, LetterGradeSet(), 3), QString::fromUtf16(c.letter));
    }
}

} // namespace
