// The start-of-year transfer: who is admitted, what the list receives, the
// questions asked before anything is locked, and that a refusal, a cancel
// or a failure part-way leaves the list as it was.
#include "StartOfYearTransferFixture.h"

#include "common/Progress.h"
#include "platform/db/DbError.h"
#include "transfer/StartOfYearTransfer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace startofyear;

namespace {

class StartOfYearTransferTest : public testsupport::StartOfYearTransferFixture
{
protected:
    // Toán to N1 (minimum 5), Ngữ văn × 1.5 to N2, Thể dục to nowhere.
    static TransferOptions options(double minimumTotal = 0, std::optional<double> toanMinimum = 5,
                                   std::optional<double> tdMinimum = std::nullopt)
    {
        return {u"01"_s,
                u"10"_s,
                minimumTotal,
                {{u"TOAN"_s, 1, toanMinimum, u"N1"_s},
                 {u"VAN"_s, 1.5, std::nullopt, u"N2"_s},
                 {u"TD"_s, 1, tdMinimum, QString()}}};
    }

    // Runs the transfer answering every question with `answer`, checking
    // that no question waits inside a transaction; the questions asked are
    // kept.
    TransferResult transfer(const TransferOptions& o, bool answer = true)
    {
        asked.clear();
        return TransferToStartOfYearList(YearConnection, o, [&](Question q) {
            EXPECT_FALSE(YearConnection.inTransaction()) << "a question waits while the list is locked";
            asked << q;
            return answer;
        });
    }

    QList<Question> asked;
};

TEST_F(StartOfYearTransferTest, WritesTheAdmittedPupilsWithRoundedScoresAndKeepsAnExistingRow)
{
    SilentProgress progress;
    ProgressScope installed(progress);
    const TransferResult r = transfer(options());
    ASSERT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.inOtherGrade, 1);
    EXPECT_EQ(asked, (QList<Question>{Question::MissingTotals, Question::InOtherGrade}));
    // New rows carry the registration's name, birth date and gender; 7.25 ×
    // 1.5 is stored as 10.88. C07 keeps its name, birth date and N3, gains
    // N1 and keeps N2 empty (no Ngữ văn mark).
    EXPECT_EQ(listRows(),
              (QStringList{u"C'05/10/"_s + enc(u"Học sinh C'05"_s) + u"/9/9/-/-/-"_s,
                           u"C01/10/"_s + enc(u"Học sinh C01"_s) + u"/8/10.88/-/-/-"_s, u"C06/11/Sáu/-/-/-/-/-"_s,
                           u"c07/10/Bảy cũ/6/-/1.5/-/-"_s, u"C09/10/"_s + enc(u"Học sinh C09"_s) + u"/5/7.5/-/-/-"_s}))
        << "C09 has a total of 12 and Toán 5, the minimum itself";
    EXPECT_EQ(YearConnection.scalar(u"SELECT gioitinh || '/' || ngaysinh FROM TempDShocsinh WHERE mahocsinh = 'C01'"_s)
                  .toString(),
              u"-1/2011-03-04"_s);
    EXPECT_EQ(progress.steps, 4);

    // Running again adds no second row and writes the same scores.
    const QStringList once = listRows();
    const TransferResult again = transfer(options());
    EXPECT_EQ(again.outcome, Outcome::Done);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.updated, 4);
    EXPECT_EQ(listRows(), once);
}

TEST_F(StartOfYearTransferTest, AdmitsExactlyThoseWhoMeetEveryCondition)
{
    struct Case
    {
        const char* what;
        TransferOptions options;
        QStringList admitted; // in grade 10 afterwards, beside c07 where admitted
    };
    const Case cases[] = {
        {"the defaults", options(), {u"C'05"_s, u"C01"_s, u"c07"_s, u"C09"_s}},
        {"a minimum total", options(24), {u"C'05"_s, u"C01"_s, u"c07"_s}},
        {"a total equal to the minimum", options(25), {u"C'05"_s, u"C01"_s, u"c07"_s}},
        {"no minimum at all", options(0, std::nullopt), {u"C'05"_s, u"C01"_s, u"C02"_s, u"c07"_s, u"C09"_s}},
        {"a letter grade of B on an untransferred subject", options(0, 5, 5), {u"C01"_s, u"c07"_s, u"C09"_s}},
        {"a minimum above every mark", options(0, 9.5), {u"c07"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetList();
        const TransferResult r = transfer(c.options);
        if (c.admitted == QStringList{u"c07"_s}) {
            EXPECT_EQ(r.outcome, Outcome::NobodyQualified);
        } else {
            EXPECT_EQ(r.outcome, Outcome::Done);
        }
        EXPECT_EQ(listCodes(u"10"_s), c.admitted);
        // Nobody lacking a total or every mark, nobody of grade 11, nobody of another group.
        EXPECT_EQ(listCodes(u"11"_s), QStringList{u"C06"_s});
    }
}

TEST_F(StartOfYearTransferTest, EndsWithoutWritingWhenThereIsNothingToTransferOrAMarkIsOutOfRange)
{
    const QStringList before = listRows();
    TransferOptions empty = options();
    empty.group = u"03"_s;
    EXPECT_EQ(transfer(empty).outcome, Outcome::NoRegistrations);
    EXPECT_TRUE(asked.isEmpty());

    EXPECT_EQ(transfer(options(99)).outcome, Outcome::NobodyQualified);

    YearConnection.execute(u"UPDATE exmDiem SET MarkValue = 11 WHERE MaHocSinh = 'C09' AND MaMon = 'VAN'"_s);
    const TransferResult bad = transfer(options());
    EXPECT_EQ(bad.outcome, Outcome::OutOfRange);
    EXPECT_EQ(bad.pupil, u"C09"_s);
    EXPECT_EQ(bad.subject, u"VAN"_s);
    EXPECT_EQ(bad.mark, 11);
    EXPECT_EQ(listRows(), before);
}

TEST_F(StartOfYearTransferTest, ARefusedQuestionOrAFailureOrACancelPartWayLeavesTheListAsItWas)
{
    const QStringList before = listRows();
    struct Case
    {
        const char* what;
        QString prepare; // SQL run first (undone by the clean-up)
        QString cleanUp;
        std::function<TransferResult()> run;
        Outcome outcome;
        qint32 error = 0; // the error expected instead of an outcome
    };
    SilentProgress progress;
    ProgressScope installed(progress);
    const Case cases[] = {
        {"no to the missing totals", {}, {}, [&] { return transfer(options(), false); }, Outcome::Stopped},
        {"no to the pupils of another grade", u"UPDATE exmDangKyThi SET MarkTotal = 1 WHERE MarkTotal IS NULL"_s,
         u"UPDATE exmDangKyThi SET MarkTotal = NULL WHERE MaHocSinh = 'C03'"_s,
         [&] { return transfer(options(), false); }, Outcome::Stopped},
        {"the database refuses the third row",
         u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON TempDShocsinh WHEN NEW.mahocsinh = 'C09' "
         u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s,
         u"DROP TRIGGER temp.refuse"_s, [&] { return transfer(options()); }, Outcome::Done,
         db::ErrorCode::IntegrityViolation},
        {"the user cancels at the second pupil",
         {},
         {},
         [&] {
             progress.cancelAtStep = 2;
             return transfer(options());
         },
         Outcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare.isEmpty())
            YearConnection.execute(c.prepare);
        progress.cancelAtStep = 0;
        try {
            const TransferResult r = c.run();
            EXPECT_EQ(c.error, 0) << "no error";
            EXPECT_EQ(r.outcome, c.outcome);
        } catch (const db::DbException& e) {
            EXPECT_EQ(e.number(), c.error) << e.description().toStdString();
        }
        EXPECT_FALSE(YearConnection.inTransaction());
        EXPECT_EQ(listRows(), before);
        if (!c.cleanUp.isEmpty())
            YearConnection.execute(c.cleanUp);
    }
}

TEST_F(StartOfYearTransferTest, ADataChangeThatNeedsAQuestionNotAskedWritesNothing)
{
    // Every candidate has a total, so only the pupil of grade 11 brings a
    // question; while it waits, another program empties C01's total.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MarkTotal = 1 WHERE MarkTotal IS NULL"_s);
    const QStringList before = listRows();
    const TransferResult r = TransferToStartOfYearList(YearConnection, options(), [&](Question q) {
        asked << q;
        YearConnection.execute(u"UPDATE exmDangKyThi SET MarkTotal = NULL WHERE MaHocSinh = 'C01'"_s);
        return true;
    });
    EXPECT_EQ(asked, QList<Question>{Question::InOtherGrade});
    EXPECT_EQ(r.outcome, Outcome::Changed);
    EXPECT_FALSE(YearConnection.inTransaction());
    EXPECT_EQ(listRows(), before);
}

TEST(StartOfYearScores, AreTheProductRoundedToTwoDecimals)
{
    const struct
    {
        double mark, coefficient, score;
    } cases[] = {{7.25, 1.5, 10.88}, {8.335, 1, 8.34}, {10, 10, 100}, {0, 2, 0}, {6.5, 1.25, 8.13}, {9.99, 3, 29.97}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WeightedScore(c.mark, c.coefficient), c.score) << c.mark << " × " << c.coefficient;
}

} // namespace
