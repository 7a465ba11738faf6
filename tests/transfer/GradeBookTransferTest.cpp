// The grade-book transfer without its dialog: the rounding and cap rules,
// the strict reading of the typed numbers and the boxes' key filter, and
// runs on the hand-worked exam of the fixture (who is taken, the comparison,
// marks already in the slot, the refusals, codes reaching SQL bound, the
// grade book's keys, a failure or a cancel midway leaving the grade book as
// it was).
#include "GradeBookTransferFixture.h"
#include "common/Progress.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace gradebook;

namespace {

struct RoundingCase
{
    double x;
    int precision;
    double maxValue;
    bool rounding;
    bool cap;
    std::optional<double> expected; // nullopt: refused
};

TEST(GradeBookRounding, ValuesWrittenNeverAboveTheHighestMark)
{
    const RoundingCase cases[] = {
        // whole marks
        {6.49, 0, 10, true, true, 6},
        {6.5, 0, 10, true, true, 7},
        {9.5, 0, 10, true, true, 10},
        // halves; a fraction on a cut point goes up
        {7.2, 1, 10, true, true, 7},
        {7.74, 1, 10, true, true, 7.5},
        {7.75, 1, 10, true, true, 8},
        {7.25, 1, 10, true, true, 7.5},
        // quarters
        {7.1, 2, 10, true, true, 7},
        {7.125, 2, 10, true, true, 7.25},
        {7.625, 2, 10, true, true, 7.75},
        {7.9, 2, 10, true, true, 8},
        // a product of binary noise (6.1 × 1.25 is 7.62499…) is read as 7.625
        {6.1 * 1.25, 2, 10, true, true, 7.75},
        // a highest mark of 9.7: stepping up to 10 gives 9.7 with the cap, the
        // mark unrounded without it
        {9.6, 0, 9.7, true, true, 9.7},
        {9.6, 0, 9.7, true, false, 9.6},
        // above 9.7: capped, or refused without the cap option
        {9.8, 0, 9.7, true, true, 9.7},
        {9.8, 0, 9.7, true, false, std::nullopt},
        {9.7, 0, 9.7, true, false, 9.7},
        // a quarter past a highest mark that is not one is not written either
        {9.19, 2, 9.2, true, true, 9.2},
        {9.19, 2, 9.2, true, false, 9.19},
        // other precisions and no rounding: the mark itself, up to the highest
        {7.33, 3, 10, true, true, 7.33},
        {8.3, 0, 10, false, false, 8.3},
        {10.5, 0, 10, false, true, 10},
        {10.5, 0, 10, false, false, std::nullopt},
        {12, 0, 10, true, false, std::nullopt},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " P" << c.precision << " V" << c.maxValue << " rounding "
                                        << c.rounding << " cap " << c.cap);
        const MarkKind kind{.code = 1, .name = {}, .columns = 1, .maxValue = c.maxValue, .precision = c.precision};
        const std::optional<double> value = ValueToWrite(c.x, kind, c.rounding, c.cap);
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.expected);
        }
    }
}

TEST(GradeBookNumbers, CoefficientAndLimitAreStrictDecimalsWithinRange)
{
    struct Case
    {
        const char16_t* text;
        Reading coefficient;
        Reading limit;
        double value;
    };
    const Case cases[] = {
        {u"1", Reading::Value, Reading::Value, 1},
        {u" 2.5 ", Reading::Value, Reading::Value, 2.5},
        {u".5", Reading::Value, Reading::Value, 0.5},
        {u"7.", Reading::Value, Reading::Value, 7},
        {u"10", Reading::Value, Reading::Value, 10},
        {u"0", Reading::OutOfRange, Reading::Value, 0},
        {u"0.0", Reading::OutOfRange, Reading::Value, 0},
        {u"10.5", Reading::Value, Reading::OutOfRange, 10.5},
        {u"101", Reading::OutOfRange, Reading::OutOfRange, 101},
        {u"", Reading::Blank, Reading::Blank, 0},
        {u"   ", Reading::Blank, Reading::Blank, 0},
        {u"-1", Reading::Malformed, Reading::Malformed, 0},
        {u"+1", Reading::Malformed, Reading::Malformed, 0},
        {u"1e3", Reading::Malformed, Reading::Malformed, 0},
        {u"1,5", Reading::Malformed, Reading::Malformed, 0},
        {u"1.2.3", Reading::Malformed, Reading::Malformed, 0},
        {u".", Reading::Malformed, Reading::Malformed, 0},
        {u"inf", Reading::Malformed, Reading::Malformed, 0},
        {u"0x1", Reading::Malformed, Reading::Malformed, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const NumberReading coefficient = ReadCoefficient(text);
        const NumberReading limit = ReadLimit(text);
        EXPECT_EQ(coefficient.reading, c.coefficient);
        EXPECT_EQ(limit.reading, c.limit);
        if (c.coefficient != Reading::Blank && c.coefficient != Reading::Malformed) {
            EXPECT_DOUBLE_EQ(coefficient.value, c.value);
        }
    }
}

TEST(GradeBookNumbers, KeyFilterOfTheNumberBoxes)
{
    struct Case
    {
        const char16_t* text;
        QChar key;
        KeyAction action;
    };
    const Case cases[] = {
        {u"0", u'5', KeyAction::Replace}, {u"0", u'0', KeyAction::Accept},  {u"1", u'5', KeyAction::Accept},
        {u"", u'.', KeyAction::Drop},     {u" ", u'.', KeyAction::Drop},    {u"7", u'.', KeyAction::Accept},
        {u"7.5", u'.', KeyAction::Drop},  {u"0", u'\b', KeyAction::Accept}, {u"7", u'-', KeyAction::Drop},
        {u"7", u'e', KeyAction::Drop},    {u"7", u',', KeyAction::Drop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " + " + QString(c.key).toStdString());
        EXPECT_EQ(FilterTypedKey(QString::fromUtf16(c.text), c.key), c.action);
    }
}

class GradeBookTransferTest : public testsupport::GradeBookTransferFixture
{
protected:
    TransferRequest request(qint64 kindCode = 1)
    {
        TransferRequest r;
        r.group = u"01"_s;
        r.subjects = {u"TOAN"_s, u"LY"_s, u"HOA"_s};
        r.kind = kind(kindCode);
        r.column = 2;
        r.semester = 2;
        r.status = 10;
        return r;
    }

    // Prepares and writes; the plan's outcome must be Ready.
    TransferPlan run(const TransferRequest& r)
    {
        TransferPlan plan = PrepareTransfer(YearConnection, r);
        EXPECT_EQ(plan.outcome, PlanOutcome::Ready);
        if (plan.outcome == PlanOutcome::Ready) {
            EXPECT_TRUE(WriteTransfer(YearConnection, r, plan));
        }
        return plan;
    }
};

TEST_F(GradeBookTransferTest, TransfersTheAttendingPupilsOfTheGroupRoundedIntoOneSlot)
{
    fillExam();
    const TransferPlan plan = run(request());
    EXPECT_EQ(plan.marks.size(), 7);
    EXPECT_EQ(plan.replaced, 0);
    // Whole marks: neither the pupil who left, nor the outside candidate, nor
    // the other group, nor a Null mark.
    EXPECT_EQ(gradeBook(),
              (QStringList{
                  row(p[0], 1, u"HOA"_s, 2, 2, u"9"_s, 10),
                  row(p[0], 1, u"LY"_s, 2, 2, u"8"_s, 10),
                  row(p[0], 1, u"TOAN"_s, 2, 2, u"6"_s, 10),
                  row(p[1], 1, u"LY"_s, 2, 2, u"10"_s, 10),
                  row(p[1], 1, u"TOAN"_s, 2, 2, u"5"_s, 10),
                  row(p[2], 1, u"LY"_s, 2, 2, u"3"_s, 10),
                  row(p[2], 1, u"TOAN"_s, 2, 2, u"8"_s, 10),
              }));
}

TEST_F(GradeBookTransferTest, ComparisonAppliesToTheStoredMarkBeforeTheCoefficient)
{
    fillExam();
    struct Case
    {
        Comparison comparison;
        double limit;
        double coefficient;
        PlanOutcome outcome;
        QStringList values; // of the planned marks, in order
    };
    const Case cases[] = {
        {Comparison::Less, 5, 1, PlanOutcome::Ready, {u"4.5"_s, u"3"_s}},
        {Comparison::GreaterOrEqual, 8, 0.5, PlanOutcome::Ready, {u"4.5"_s, u"5"_s, u"4"_s}},
        {Comparison::Equal, 7.74, 1, PlanOutcome::Ready, {u"7.74"_s}},
        {Comparison::Greater, 10, 1, PlanOutcome::NoneMatchFilter, {}},
        {Comparison::Greater, 10.5, 1, PlanOutcome::LimitAbove10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.comparison) << " " << c.limit);
        TransferRequest r = request(4); // rounding off: the marks as multiplied
        r.column = 1;
        r.rounding = false;
        r.comparison = c.comparison;
        r.limit = c.limit;
        r.coefficient = c.coefficient;
        const TransferPlan plan = PrepareTransfer(YearConnection, r);
        EXPECT_EQ(plan.outcome, c.outcome);
        QStringList values;
        for (const PlannedMark& m : plan.marks)
            values << QString::number(m.value);
        EXPECT_EQ(values, c.values);
    }
    EXPECT_TRUE(gradeBook().isEmpty());
}

TEST_F(GradeBookTransferTest, MarksAlreadyInTheSlotAreCountedAndReplacedOthersKept)
{
    fillExam();
    addGradeBookMark(p[0], 1, u"TOAN"_s, 2, 1, 2); // the target slot
    addGradeBookMark(p[1], 1, u"LY"_s, 2, 2, 2);   // the target slot
    addGradeBookMark(p[0], 1, u"TOAN"_s, 1, 4, 2); // another column
    addGradeBookMark(p[0], 1, u"TOAN"_s, 2, 5, 1); // another semester
    addGradeBookMark(p[0], 2, u"TOAN"_s, 2, 6, 2); // another kind
    addGradeBookMark(p[3], 1, u"TOAN"_s, 2, 7, 2); // a pupil who left
    const TransferPlan plan = run(request());
    EXPECT_EQ(plan.replaced, 2);
    const QStringList book = gradeBook();
    EXPECT_EQ(book.size(), 7 + 4);
    for (const QString& kept : {row(p[0], 1, u"TOAN"_s, 2, 1, u"4"_s), row(p[0], 1, u"TOAN"_s, 1, 2, u"5"_s),
                                row(p[0], 2, u"TOAN"_s, 2, 2, u"6"_s), row(p[3], 1, u"TOAN"_s, 2, 2, u"7"_s),
                                row(p[0], 1, u"TOAN"_s, 2, 2, u"6"_s, 10), row(p[1], 1, u"LY"_s, 2, 2, u"10"_s, 10)})
        EXPECT_TRUE(book.contains(kept)) << kept.toStdString();
}

// The slots holding a mark are read a pupil at a time beside the marks: each
// found for its own pupil and subject, as the keys compare codes (letters in
// either case, here p1's mark of LY stored in small letters), also when
// pupils before it have a filled slot but no mark to transfer.
TEST_F(GradeBookTransferTest, FilledSlotsAreFoundForTheirOwnPupilAndSubject)
{
    fillExam();
    YearConnection.execute(u"UPDATE exmDiem SET MaHocSinh = lower(MaHocSinh), MaMon = 'ly' "
                           u"WHERE MaHocSinh = ? AND MaMon = 'LY'"_s,
                           {p[1]});
    struct Slot
    {
        int pupil;
        const char16_t* subject;
        bool lowerCase; // the pupil's code and the subject stored in small letters
    };
    struct Case
    {
        const char* name;
        QList<Slot> filled;
        Comparison comparison;
        QStringList replaced; // "pupil subject" of the planned marks that replace
    };
    const Case cases[] = {
        {"codes in small letters", {{1, u"LY", true}}, Comparison::None, {p[1].toLower() + u" ly"_s}},
        {"a pupil with filled slots and no mark taken",
         {{0, u"TOAN", false}, {0, u"LY", false}, {0, u"HOA", false}},
         Comparison::Less,
         {}},
        {"after a pupil without filled slots", {{2, u"LY", false}}, Comparison::Less, {p[2] + u" LY"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM mDiem"_s);
        for (const Slot& s : c.filled) {
            const QString subject = QString::fromUtf16(s.subject);
            addGradeBookMark(s.lowerCase ? p[s.pupil].toLower() : p[s.pupil], 1,
                             s.lowerCase ? subject.toLower() : subject, 2, 1, 2);
        }
        TransferRequest r = request();
        r.comparison = c.comparison;
        r.limit = 5; // Less: p1's TOAN 4.5 and p2's LY 3
        const TransferPlan plan = PrepareTransfer(YearConnection, r);
        ASSERT_EQ(plan.outcome, PlanOutcome::Ready);
        QStringList replaced;
        for (const PlannedMark& m : plan.marks)
            if (m.replaces)
                replaced << m.pupil + u' ' + m.subject;
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(plan.replaced, c.replaced.size());
        // Written, a slot replaced stays one row.
        ASSERT_TRUE(WriteTransfer(YearConnection, r, plan));
        EXPECT_EQ(gradeBook().size(), plan.marks.size() + c.filled.size() - c.replaced.size());
    }
}

TEST_F(GradeBookTransferTest, RefusesKindsWithoutColumnsAndMarksAboveTheHighestWithoutCap)
{
    fillExam();
    TransferRequest noColumns = request(9);
    noColumns.column = 1;
    EXPECT_EQ(PrepareTransfer(YearConnection, noColumns).outcome, PlanOutcome::NoColumns);
    TransferRequest beyond = request(4); // one column
    beyond.column = 2;
    EXPECT_EQ(PrepareTransfer(YearConnection, beyond).outcome, PlanOutcome::NoColumns);

    // Coefficient 2: 4.5 and 3 stay within 10, five marks go above it.
    TransferRequest doubled = request();
    doubled.coefficient = 2;
    doubled.cap = false;
    const TransferPlan refused = PrepareTransfer(YearConnection, doubled);
    EXPECT_EQ(refused.outcome, PlanOutcome::OverMaximum);
    EXPECT_EQ(refused.overMaximum, 5);
    EXPECT_TRUE(gradeBook().isEmpty());

    doubled.cap = true;
    const TransferPlan capped = run(doubled);
    EXPECT_EQ(capped.marks.size(), 7);
    for (const PlannedMark& m : capped.marks)
        EXPECT_LE(m.value, 10.0);
    EXPECT_EQ(YearConnection.scalar(u"SELECT MAX(value) FROM mDiem"_s).toDouble(), 10.0);
}

TEST_F(GradeBookTransferTest, CodesWithQuotesReachSqlBound)
{
    YearConnection.execute(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES ('T''1', 'Môn T', 99)"_s);
    addGroup(u"0'"_s, u"Nhóm"_s, {u"T'1"_s});
    addCandidate(p[0], u"0'"_s);
    addMark(p[0], u"T'1"_s, 8.25);
    addGradeBookMark(p[0], 3, u"T'1"_s, 1, 2, 1);
    TransferRequest r;
    r.group = u"0'"_s;
    r.subjects = {u"T'1"_s};
    r.kind = kind(3);
    const TransferPlan plan = run(r);
    EXPECT_EQ(plan.replaced, 1);
    EXPECT_EQ(gradeBook(), QStringList{row(p[0], 3, u"T'1"_s, 1, 1, u"8.25"_s)});
}

TEST_F(GradeBookTransferTest, AMarkChangedByASecondWriterAfterPreparingIsTheOneWritten)
{
    fillExam();
    const TransferRequest r = request();
    const TransferPlan plan = PrepareTransfer(YearConnection, r);
    ASSERT_EQ(plan.outcome, PlanOutcome::Ready);
    ASSERT_EQ(plan.replaced, 0);
    // Another copy of the program corrects a mark while the user confirms.
    db::Connection other = db::Connection::open(YearDbPath);
    ASSERT_EQ(other.execute(u"UPDATE exmDiem SET MarkValue = 7 WHERE MaHocSinh = ? AND MaMon = 'TOAN'"_s, {p[0]}), 1);
    ASSERT_TRUE(WriteTransfer(YearConnection, r, plan));
    const QStringList book = gradeBook();
    EXPECT_TRUE(book.contains(row(p[0], 1, u"TOAN"_s, 2, 2, u"7"_s, 10)));
    EXPECT_FALSE(book.contains(row(p[0], 1, u"TOAN"_s, 2, 2, u"6"_s, 10)));
    other.close();
}

// The grade book's keys: a subject outside the school's subject list or a
// mark kind that is not listed refuses the whole run, the same way whether
// the transfer holds its own transaction (the keys checked once for the run)
// or runs inside the caller's (SQLite checking each row).
TEST_F(GradeBookTransferTest, ASubjectOrKindOutsideTheListsRefusesTheRun)
{
    fillExam();
    addMark(p[0], u"XX"_s, 5); // an exam subject the school's list lacks
    addGradeBookMark(p[1], 1, u"LY"_s, 2, 2, 2);
    const QStringList before = gradeBook();
    struct Case
    {
        const char* name;
        std::function<void(TransferRequest&)> change;
    };
    const Case cases[] = {
        {"subject", [](TransferRequest& r) { r.subjects << u"XX"_s; }},
        {"kind", [](TransferRequest& r) { r.kind.code = 77; }},
    };
    for (const Case& c : cases) {
        for (const bool callersTransaction : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (callersTransaction ? " in the caller's transaction" : ""));
            TransferRequest r = request();
            c.change(r);
            const TransferPlan plan = PrepareTransfer(YearConnection, r);
            ASSERT_EQ(plan.outcome, PlanOutcome::Ready);
            std::optional<db::Transaction> outer;
            if (callersTransaction)
                outer.emplace(YearConnection);
            try {
                WriteTransfer(YearConnection, r, plan);
                ADD_FAILURE() << "written";
            } catch (const db::DbException& e) {
                EXPECT_EQ(e.number(), db::ErrorCode::IntegrityViolation);
            }
            outer.reset();
            EXPECT_EQ(gradeBook(), before);
            EXPECT_EQ(YearConnection.scalar(u"PRAGMA foreign_keys"_s).toLongLong(), 1);
        }
    }
}

TEST_F(GradeBookTransferTest, FailureOrCancelMidwayLeavesTheGradeBookAsItWas)
{
    fillExam();
    addGradeBookMark(p[0], 1, u"TOAN"_s, 2, 1, 2); // replaced early in the run
    addGradeBookMark(p[2], 1, u"LY"_s, 2, 2, 2);
    const QStringList before = gradeBook();
    const TransferRequest r = request();
    const TransferPlan plan = PrepareTransfer(YearConnection, r);
    ASSERT_EQ(plan.outcome, PlanOutcome::Ready);
    ASSERT_EQ(plan.replaced, 2);

    YearConnection.execute(u"CREATE TEMP TRIGGER fail BEFORE INSERT ON mDiem WHEN NEW.mahocsinh = ?1 "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.replace(u"?1"_s, u"'"_s + p[2] + u"'"_s));
    EXPECT_THROW(WriteTransfer(YearConnection, r, plan), db::DbException);
    EXPECT_EQ(gradeBook(), before);
    YearConnection.execute(u"DROP TRIGGER temp.fail"_s);

    SilentProgress progress;
    progress.cancelAtStep = 4;
    {
        const ProgressScope installed(progress);
        EXPECT_FALSE(WriteTransfer(YearConnection, r, plan));
    }
    EXPECT_EQ(gradeBook(), before);
    EXPECT_EQ(progress.total, 7);

    // A slot filled after the run was prepared is not replaced unasked.
    addGradeBookMark(p[1], 1, u"TOAN"_s, 2, 3, 2);
    const QStringList filled = gradeBook();
    EXPECT_THROW(WriteTransfer(YearConnection, r, plan), db::DbException);
    EXPECT_EQ(gradeBook(), filled);
}

} // namespace
