/*
 * Tests the subject assignment helpers in two layers. Pure functions come first: RowsClash and
 * OverlappedHour compare exam times, AfternoonRule and NormaliseDateCell tidy typed cells,
 * ComposeDateTime and CellsFromStored convert between day-first cells and stored values, and
 * FirstInvalidRow picks the row a save must refuse. Then a fixture with groups 01 and 02 and the
 * 14 exam subjects drives SaveAssignments and LoadAssignments against exmPhanNhomMon, including
 * codes with quotes, a failed save rolled back, invalid rows refused, and the mark and exam-day
 * queries limited to one group. Most tests are tables of cases, each run under SCOPED_TRACE.
 */
#include "SubjectAssignmentFixture.h"

#include "platform/db/DbError.h"
#include "setup/SubjectAssignments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace subjects;

namespace {

// Starts from TickedRow, so every helper row is ticked and keeps TickedRow's other values. An
// omitted duration stays empty.
AssignmentRow row(const QString& date, const QString& time, const QString& duration = {})
{
    AssignmentRow r = TickedRow();
    r.date = date;
    r.time = time;
    r.duration = duration;
    return r;
}

TEST(ClashCheck, CasesOfTwoSubjects)
{
    struct Case
    {
        const char* what;
        AssignmentRow a, b;
        bool clash;
    };
    // An unticked row on the same date is used to show that unticked rows never clash.
    AssignmentRow unticked = row(u"15/12/2026"_s, u"09:00"_s);
    unticked.ticked = false;
    // Worked example: 07:30 plus 90 minutes ends at 09:00, and a start at 09:00 counts as a clash,
    // so the end is inclusive. A start at 09:01 does not clash. Order does not matter. Two equal
    // starts with empty durations clash. A row without a date or time never clashes. "90 " reads
    // as 90, so 08:59 falls inside. 23:00 plus 120 minutes is not wrapped to 01:00, so 00:30 on
    // the same date is clear.
    const Case cases[] = {
        {"end equal to the other's start", row(u"15/12/2026"_s, u"07:30"_s, u"90"_s),
         row(u"15/12/2026"_s, u"09:00"_s, u"60"_s), true},
        {"a minute after the end", row(u"15/12/2026"_s, u"07:30"_s, u"90"_s), row(u"15/12/2026"_s, u"09:01"_s, u"60"_s),
         false},
        {"later row starting first", row(u"15/12/2026"_s, u"09:00"_s, u"60"_s),
         row(u"15/12/2026"_s, u"07:30"_s, u"90"_s), true},
        {"same start, empty durations", row(u"15/12/2026"_s, u"07:30"_s), row(u"15/12/2026"_s, u"07:30"_s), true},
        {"other days", row(u"15/12/2026"_s, u"07:30"_s, u"90"_s), row(u"16/12/2026"_s, u"07:30"_s, u"90"_s), false},
        {"missing date", row(QString(), u"07:30"_s, u"90"_s), row(u"15/12/2026"_s, u"07:30"_s, u"90"_s), false},
        {"missing time", row(u"15/12/2026"_s, QString(), u"90"_s), row(u"15/12/2026"_s, u"07:30"_s, u"90"_s), false},
        {"duration read from its leading digits", row(u"15/12/2026"_s, u"07:30"_s, u"90 "_s),
         row(u"15/12/2026"_s, u"08:59"_s), true},
        {"unticked row", row(u"15/12/2026"_s, u"09:00"_s, u"60"_s), unticked, false},
        {"end past midnight not wrapped", row(u"15/12/2026"_s, u"23:00"_s, u"120"_s),
         row(u"15/12/2026"_s, u"00:30"_s, u"10"_s), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowsClash(c.a, c.b), c.clash);
        // OverlappedHour must return the opposite of RowsClash. A default row between the pair
        // must not change the result, so rows that are not adjacent are still compared.
        EXPECT_EQ(OverlappedHour({c.a, AssignmentRow{}, c.b}), !c.clash);
    }
}

// Hours 01 to 05 move to the afternoon: 03:15 becomes 15:15 and 05:59 becomes 17:59. 00:45, 06:00
// and 12:00 stay. The blank mask gives an empty string, a leading space is read as a digit's
// place, and an out-of-range 25:99 is returned as typed.
TEST(StartTime, AfternoonRule)
{
    const struct
    {
        QString typed, shown;
    } cases[] = {
        {u"03:15"_s, u"15:15"_s}, {u"01:00"_s, u"13:00"_s}, {u"05:59"_s, u"17:59"_s}, {u"01:30"_s, u"13:30"_s},
        {u"06:00"_s, u"06:00"_s}, {u"00:45"_s, u"00:45"_s}, {u"12:00"_s, u"12:00"_s}, {u"  :  "_s, QString()},
        {u" 3:15"_s, u"15:15"_s}, {u"25:99"_s, u"25:99"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(AfternoonRule(c.typed), c.shown);
    }
    // A date cell holding only the mask becomes empty, and a full date is returned unchanged.
    EXPECT_EQ(NormaliseDateCell(u"  /  /    "_s), QString());
    EXPECT_EQ(NormaliseDateCell(u"05/12/2026"_s), u"05/12/2026"_s);
}

// Dates are read day first: 05/12/2006 is 5 December. A missing or blank time gives midnight, and
// a date and time both blank give Empty rather than an error. 31/02 and a date missing its day are
// InvalidDate, 25:99 is InvalidTime, and a time with no date is its own status.
TEST(ExamDateTimeComposition, DayFirstDatesAndTimes)
{
    using S = ExamDateTime::Status;
    const struct
    {
        QString date, time;
        S status;
        QDateTime value;
    } cases[] = {
        {u"05/12/2006"_s, u"07:30"_s, S::Valid, QDateTime(QDate(2006, 12, 5), QTime(7, 30))},
        {u" 5/12/2006"_s, u"13:05"_s, S::Valid, QDateTime(QDate(2006, 12, 5), QTime(13, 5))},
        {u"05/12/2006"_s, QString(), S::Valid, QDateTime(QDate(2006, 12, 5), QTime(0, 0))},
        {u"05/12/2006"_s, u"  :  "_s, S::Valid, QDateTime(QDate(2006, 12, 5), QTime(0, 0))},
        {QString(), QString(), S::Empty, {}},
        {u"  /  /    "_s, u"  :  "_s, S::Empty, {}},
        {u"31/02/2006"_s, u"07:30"_s, S::InvalidDate, {}},
        {u"12/2006"_s, QString(), S::InvalidDate, {}},
        {u"05/12/2006"_s, u"25:99"_s, S::InvalidTime, {}},
        {QString(), u"07:30"_s, S::TimeWithoutDate, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.date + u" + "_s + c.time).toStdString());
        const ExamDateTime composed = ComposeDateTime(c.date, c.time);
        EXPECT_EQ(composed.status, c.status);
        // The value is compared only for Valid cases, because the other statuses make no promise
        // about it.
        if (c.status == S::Valid) {
            EXPECT_EQ(composed.value, c.value);
        }
    }
}

TEST(ExamDateTimeComposition, StoredValuesShownInTheCells)
{
    // Stored values read as year-month-day and are shown day first, with the time cut to hours and
    // minutes. A date alone shows 00:00, and NULL shows an empty date.
    EXPECT_EQ(CellsFromStored(u"2006-12-05 07:30:00"_s).date, u"05/12/2006"_s);
    EXPECT_EQ(CellsFromStored(u"2006-12-05 07:30:00"_s).time, u"07:30"_s);
    EXPECT_EQ(CellsFromStored(u"2006-12-05"_s).time, u"00:00"_s);
    EXPECT_TRUE(CellsFromStored(QVariant()).date.isEmpty());
    // A time left on the day zero by older data shows no 30/12/1899.
    EXPECT_TRUE(CellsFromStored(u"1899-12-30 07:30:00"_s).date.isEmpty());
    EXPECT_EQ(CellsFromStored(u"1899-12-30 07:30:00"_s).time, u"07:30"_s);
}

// Row 0 is unticked, so its bad date and time are ignored. Row 2 is blank and allowed. Row 3 has a
// good date and a bad time and is reported as Time. Row 4 is worse, but only the first offending
// row in list order is returned. The index counts unticked rows too.
TEST(SaveChecks, FirstOffendingCellInRowOrderDateBeforeTime)
{
    AssignmentRow untickedBad = row(u"31/02/2006"_s, u"99:99"_s);
    untickedBad.ticked = false;
    const QList<AssignmentRow> rows = {untickedBad, row(u"05/12/2006"_s, u"07:30"_s), row(QString(), QString()),
                                       row(u"05/12/2006"_s, u"7:3x"_s), row(u"31/02/2006"_s, u"99:99"_s)};
    std::optional<RowProblem> problem = FirstInvalidRow(rows);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->row, 3);
    EXPECT_EQ(problem->kind, RowProblem::Kind::Time);

    // A time without a date is reported as a Date problem on that row.
    problem = FirstInvalidRow({row(u"05/12/2006"_s, u"07:30"_s), row(QString(), u"07:30"_s)});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->row, 1);
    EXPECT_EQ(problem->kind, RowProblem::Kind::Date);
    // A date without a time, and a row with neither, are both accepted.
    EXPECT_FALSE(FirstInvalidRow({row(u"05/12/2006"_s, QString()), row(QString(), QString())}));
}

// Fixture with groups 01 and 02 and the loaded subject list, checked to hold 14 subjects with TOAN
// first.
class SubjectAssignmentStore : public testsupport::SubjectAssignmentFixture
{
protected:
    QList<ExamSubject> subjectList;
    void SetUp() override
    {
        SubjectAssignmentFixture::SetUp();
        addGroup(u"01"_s, u"Nhóm 1"_s, 3);
        addGroup(u"02"_s, u"Nhóm 2"_s, 3);
        subjectList = LoadExamSubjects(YearConnection);
        ASSERT_EQ(subjectList.size(), 14);
        ASSERT_EQ(subjectList.first().code, u"TOAN"_s);
    }
    // One default row per subject in subjectList order, so rows[i] always belongs to
    // subjectList[i].
    QList<AssignmentRow> emptyRows() const { return QList<AssignmentRow>(subjectList.size()); }
};

TEST_F(SubjectAssignmentStore, SavesTicksAndLoadsThemBack)
{
    // LY was stored before but is left unticked in the rows, so the save deletes it. SHL is not an
    // exam subject and must survive as stored.
    addStored(u"01"_s, u"LY"_s, u"2026-12-14 07:30:00"_s);
    addStored(u"01"_s, u"SHL"_s, QVariant()); // no exam subject: never shown, never touched
    QList<AssignmentRow> rows = emptyRows();
    rows[0] = row(u"15/12/2026"_s, u"07:30"_s, u"90"_s);
    rows[2] = row(QString(), QString());
    rows[2].markKind = LetterMarkText();
    rows[2].coefficient.clear();
    // Expected result: HOA has no date, so its date is NULL. Its empty duration and cleared
    // coefficient are stored as 0, and the letter mark kind as RegulationType 2. TOAN keeps its
    // date, time and 90 minutes.
    SaveAssignments(YearConnection, u"01"_s, subjectList, rows);

    EXPECT_EQ(stored(u"01"_s),
              (QStringList{u"HOA|<null>|0|2|0"_s, u"SHL|<null>|90|1|1"_s, u"TOAN|2026-12-15 07:30:00|90|1|1"_s}));
    // TOAN's row reads back equal to what was saved. HOA's zeros come back as the text "0", LY
    // comes back unticked, and group 02 is never touched.
    const QList<AssignmentRow> loaded = LoadAssignments(YearConnection, u"01"_s, subjectList);
    EXPECT_EQ(loaded.at(0), rows.at(0));
    EXPECT_EQ(loaded.at(2).markKind, LetterMarkText());
    EXPECT_EQ(loaded.at(2).coefficient, u"0"_s);
    EXPECT_EQ(loaded.at(2).duration, u"0"_s);
    EXPECT_FALSE(loaded.at(1).ticked);
    EXPECT_TRUE(stored(u"02"_s).isEmpty());
}

TEST_F(SubjectAssignmentStore, CodesReachSqlBound)
{
    // A subject code with a quote and order 99, which the test expects last in the reloaded list.
    YearConnection.execute(
        u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon, SubjectType) VALUES ('A''1', 'Môn', 99, 0)"_s);
    subjectList = LoadExamSubjects(YearConnection);
    QList<AssignmentRow> rows = emptyRows();
    rows.last() = row(u"15/12/2026"_s, u"07:30"_s);
    SaveAssignments(YearConnection, u"01"_s, subjectList, rows);
    // The quoted code is stored intact with duration 0 and the defaults 1 and 1. SubjectHasMarks
    // takes the same code without an error.
    EXPECT_EQ(stored(u"01"_s), QStringList{u"A'1|2026-12-15 07:30:00|0|1|1"_s});
    EXPECT_FALSE(SubjectHasMarks(YearConnection, u"01"_s, u"A'1"_s));
    // Unticking the row removes the stored row again.
    rows.last().ticked = false;
    SaveAssignments(YearConnection, u"01"_s, subjectList, rows);
    EXPECT_TRUE(stored(u"01"_s).isEmpty());
}

TEST_F(SubjectAssignmentStore, ASaveThatFailsLeavesTheTableAsItWas)
{
    addStored(u"01"_s, u"TOAN"_s, u"2026-12-14 07:30:00"_s);
    // The trigger refuses only HOA. TOAN is unticked, so its delete has already run when the HOA
    // insert fails, and the rollback must bring TOAN back.
    YearConnection.execute(u"CREATE TRIGGER refuseHoa BEFORE INSERT ON exmPhanNhomMon WHEN NEW.MaMon = 'HOA' "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    const QStringList before = stored(u"01"_s);
    QList<AssignmentRow> rows = emptyRows(); // TOAN unticked: its delete comes first
    rows[1] = row(u"15/12/2026"_s, u"07:30"_s);
    rows[2] = row(u"16/12/2026"_s, u"07:30"_s);
    EXPECT_THROW(SaveAssignments(YearConnection, u"01"_s, subjectList, rows), db::DbException);
    EXPECT_EQ(stored(u"01"_s), before);
}

TEST_F(SubjectAssignmentStore, InvalidRowsAreNeverStored)
{
    addStored(u"01"_s, u"TOAN"_s, u"2026-12-14 07:30:00"_s);
    const QStringList before = stored(u"01"_s);
    // An impossible date and a time without a date must both throw and leave the stored row as it
    // was.
    for (const AssignmentRow& bad : {row(u"31/02/2006"_s, u"07:30"_s), row(QString(), u"07:30"_s)}) {
        QList<AssignmentRow> rows = emptyRows();
        rows[0] = bad;
        EXPECT_THROW(SaveAssignments(YearConnection, u"01"_s, subjectList, rows), db::DbException);
        EXPECT_EQ(stored(u"01"_s), before);
    }
}

TEST_F(SubjectAssignmentStore, MarksAndExamDayRecordsOfTheGroup)
{
    addStored(u"01"_s, u"TOAN"_s, QVariant());
    addStored(u"01"_s, u"LY"_s, QVariant());
    // TOAN gets a mark, while LY has only an exam-day record, so LY reports no marks but does
    // report exam records.
    addCandidate(u"01"_s, u"TOAN"_s, true);
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('LY', 'HS001', -1)"_s);
    EXPECT_TRUE(SubjectHasMarks(YearConnection, u"01"_s, u"TOAN"_s));
    EXPECT_FALSE(SubjectHasMarks(YearConnection, u"01"_s, u"LY"_s));
    EXPECT_TRUE(SubjectHasExamRecords(YearConnection, u"01"_s, u"LY"_s));
    // Another group sitting the subject is not concerned by the candidate of group 01.
    addStored(u"02"_s, u"TOAN"_s, QVariant());
    // Group 02 also sits TOAN but has no candidate, so the mark check is limited to candidates of
    // the asked group.
    EXPECT_FALSE(SubjectHasMarks(YearConnection, u"02"_s, u"TOAN"_s));
}

} // namespace
