#pragma once
// A candidate's result over the numerically marked subjects: the weighted
// total, the average and the result category, and a class's tally of the
// categories.
//
// A candidate is judged only over the subjects of his own exam group, each
// weighted by the coefficient his group gives it; a subject that his group
// does not hold, or holds as letter-marked, takes no part in his result
// (nor in the divisor). Marks are used as stored, in double precision.
// Every report judges through one ResultAccumulator, fed subject by subject
// with the mark RecordedMark gives and the coefficient's Weight: read as a
// whole number (the mark list, JudgeCandidate) or weighed as the store holds
// it (the one pass over a grade).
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

namespace db {
class Statement;
}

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

// How a subject's coefficient weighs in a candidate's result: a subject that
// counts adds its coefficient to the divisor and coefficient × mark to the
// total, and its mark takes part in the category.
struct Weight
{
    double value = 0;    // the coefficient as a number
    bool counts = false; // the subject takes part in the result
    bool decimal = false; // the divisor becomes a decimal sum (WholeDivisor)
    qint64 whole = 0;    // a coefficient that is no decimal: itself, exactly

    // A coefficient read as a whole number: it counts above 0.
    static Weight Whole(int coefficient);
    // The coefficient in column `column` of a row, weighed as SQL weighs the
    // stored value: a Null weighs nothing; an integer counts above 0; a real
    // counts above 0 and makes the divisor a decimal sum; a text or a blob
    // always counts (SQL orders it above every number) with the value of its
    // numeric prefix (0 for none), and makes the divisor a decimal sum.
    static Weight Stored(const db::Statement& row, int column);
};

// A decimal sum of coefficients made a whole divisor as the store's SQL makes
// a decimal whole, CAST(round(sum) AS INTEGER): rounded to the nearest whole
// number, halves away from zero (2.5 → 3, -0.5 → -1), a sum from 2^52 on
// (which holds no fraction) as it is; beyond the whole numbers the store
// holds (a coefficient stored as the text '1e300') the end of their range it
// passes, 9223372036854775807 or -9223372036854775808; a NaN (which the
// store holds as Null) 0.
qint64 WholeDivisor(double sum);

// The mark a candidate's records give a subject: without an exam-day record
// Absent whatever mark is stored; else the stored mark (even when the record
// says he did not sit), else SatWithoutMark when he sat, else Absent.
// `storedMark` is asked only when there is a record and returns std::nullopt
// for no mark.
template<typename StoredMark>
double RecordedMark(bool recorded, bool sat, StoredMark&& storedMark)
{
    if (!recorded)
        return Absent;
    if (const std::optional<double> mark = storedMark())
        return *mark;
    return sat ? SatWithoutMark : Absent;
}

// A candidate's result gathered subject by subject; every report judges a
// candidate through it.
//
// Subjects that do not count weigh nowhere. The total sums coefficient ×
// mark over the marks above 0; the divisor every coefficient that counts
// (absences, marks without a value and 0s included), a sum of whole
// coefficients held at the ends of the whole numbers as WholeDivisor holds a
// decimal one; the average is total ÷ divisor to one decimal with the 0.51
// rule, 0 without a divisor.
// Giỏi: average ≥ 8, every mark at least 7, no 0 and no absence; Khá:
// average ≥ 6.5, every mark at least 6, no 0 and no absence; Trung bình:
// average ≥ 5, no 0 and no absence; otherwise Không đạt. A subject sat
// without a mark counts as below 6 but neither as 0 nor as an absence.
class ResultAccumulator
{
public:
    // A subject of the candidate: its weight and his mark in it (0 to 10,
    // SatWithoutMark or Absent).
    void add(const Weight& weight, double mark);
    ExamResult result() const;

private:
    qint64 m_divisor = 0;
    double m_decimalDivisor = 0;
    bool m_decimal = false;
    double m_total = 0;
    bool m_zeroOrAbsence = false;
    std::optional<double> m_lowest; // of the marks that are no absence
};

// The average of a result: total ÷ divisor to one decimal with the 0.51
// rule, 0 without a divisor.
double JudgedAverage(double total, qint64 divisor);
// A candidate judged over his marks, each weighing its whole coefficient.
ExamResult JudgeMarks(const std::vector<JudgedMark>& marks);

// The mark a candidate's records give a subject (RecordedMark above).
double RecordedMark(const ExamRecords& records, const QString& pupil, const QString& subject);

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
