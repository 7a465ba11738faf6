#pragma once
// A candidate's result over the numerically marked subjects: the weighted
// total, the average and the result category, and a class's tally of the
// categories.
//
// A candidate is judged only over the subjects of his own exam group, each
// weighted by the coefficient his group gives it; a subject that his group
// does not hold, or holds as letter-marked, takes no part in his result
// (nor in the divisor). Marks are used as stored, in double precision.
//
//   ExamRecords records = ReadExamRecords(YearConnection);
//   GroupSubjects groups = ReadGroupSubjects(YearConnection);
//   std::vector<ExamSubject> subjects = ReadSubjectsOfClass(YearConnection, cls, 1);
//   CandidateJudgement j = JudgeCandidate(candidate, subjects, groups, records);
//   j.marks[i] (the column of subjects[i]), j.result.average, CategoryName(j.result.category)
//   ClassResultCounts t = TallyCategories({...results of the class...});
#include "statistics/MarkBands.h"
#include "statistics/StatisticsQueries.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace statistics {

// A subject's entry in a candidate's marks, beside the stored mark 0 to 10.
inline constexpr double SatWithoutMark = -1; // sat, no mark yet
inline constexpr double Absent = -2;         // no exam-day record, or a record "did not sit" without a mark
inline constexpr double NotJudged = -3;      // not a numeric subject of the candidate's group

enum Category : int { Gioi = 0, Kha = 1, TrungBinh = 2, KhongDat = 3 };

// One subject of a candidate's judgement.
struct JudgedMark
{
    int coefficient = 0;
    double mark = Absent; // 0 to 10, SatWithoutMark or Absent
};

struct ExamResult
{
    double total = 0;   // Σ coefficient × mark over the marks above 0
    double average = 0; // total ÷ Σ coefficients, to one decimal with the 0.51 rule; 0 without coefficients
    int category = KhongDat;
};

// Subjects of coefficient 0 count nowhere. Giỏi: average ≥ 8, every mark at
// least 7, no 0 and no absence; Khá: average ≥ 6.5, every mark at least 6,
// no 0 and no absence; Trung bình: average ≥ 5, no 0 and no absence;
// otherwise Không đạt. A subject sat without a mark counts as below 6 but
// neither as 0 nor as an absence.
int ClassifyResult(const std::vector<JudgedMark>& marks, double average);
// The same from the figures of the marks that count: the lowest mark that is
// no absence (SatWithoutMark included; std::nullopt when there is none) and
// whether one is 0 or an absence.
int ClassifyFigures(double average, std::optional<double> lowest, bool zeroOrAbsence);
// The average of JudgeMarks: total ÷ divisor to one decimal with the 0.51
// rule, 0 without a divisor.
double JudgedAverage(double total, qint64 divisor);
ExamResult JudgeMarks(const std::vector<JudgedMark>& marks);

// The mark a candidate's records give a subject: the stored mark (even when
// the record says he did not sit), else SatWithoutMark when he sat, else
// Absent (no record, or not sat).
double RecordedMark(const ExamRecords& records, const QString& pupil, const QString& subject);

// RecordedMark in SQL, over the records C and marks D of CandidateSubjectsSql
// (no record C is an absence whatever mark is stored).
QString RecordedMarkSql();

struct CandidateJudgement
{
    std::vector<double> marks; // one per subject column: a mark, SatWithoutMark, Absent or NotJudged
    ExamResult result;
};
// Judges a candidate over subject columns: `columns[i]` his mark in column i
// with its coefficient, std::nullopt where the column is no numeric subject
// of his group (NotJudged).
CandidateJudgement JudgeColumns(const std::vector<std::optional<JudgedMark>>& columns);
// Judges a candidate over the columns that are numeric subjects of his group.
CandidateJudgement JudgeCandidate(const ExamCandidate& candidate, const std::vector<ExamSubject>& subjects,
                                  const GroupSubjects& groups, const ExamRecords& records);

// "Giỏi", "Khá", "Trung bình", "Không đạt"; "" for any other value.
QString CategoryName(int category);

// A class's tally: Giỏi, Khá, Trung bình, Không đạt and Đỗ (the first three).
// Every percentage is count ÷ candidates with two decimals, 0.00% included;
// a class without candidates has every count -1 and every percentage "".
enum TallyIndex : int { TallyGioi = 0, TallyKha = 1, TallyTrungBinh = 2, TallyKhongDat = 3, TallyDo = 4 };
struct ClassResultCounts
{
    qint64 candidates = 0;
    std::array<BandCount, 5> counts;
};
ClassResultCounts TallyCategories(const std::vector<ExamResult>& results);

// The tally of one class of a grade report, with its homeroom teacher:
// every candidate of the class judged over the report's subjects.
struct ClassTally
{
    QString teacher;
    ClassResultCounts counts;
};
ClassTally TallyClass(const db::Connection& year, const QString& className, const std::vector<ExamCandidate>& all,
                      const std::vector<ExamSubject>& subjects, const GroupSubjects& groups,
                      const ExamRecords& records);

} // namespace statistics
