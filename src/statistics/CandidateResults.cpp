/*
 * Judges candidates and tallies a class. Weight turns a coefficient into contributions to the
 * divisor and the total. ResultAccumulator sums them subject by subject, and result() derives the
 * average and the category. JudgeMarks, JudgeColumns and JudgeCandidate feed it whole
 * coefficients, and TallyCategories and TallyClass count the categories over a class. Whole
 * coefficients sum exactly in m_divisor, held at the qint64 ends on overflow. Once any decimal
 * weight arrives, result() divides by the decimal sum made whole through WholeDivisor.
 */
#include "statistics/CandidateResults.h"

#include "common/SmallHelpers.h"
#include "platform/db/Connection.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace statistics {

Weight Weight::Whole(int coefficient)
{
    // Counts only above 0; for example, Whole(0) is ignored by add.
    return {double(coefficient), coefficient > 0, false, coefficient};
}

Weight Weight::Stored(const db::Statement& row, int column)
{
    using Kind = db::Statement::Storage;
    const Kind kind = row.storage(column);
    // A default Weight has counts false, so add skips the subject.
    if (kind == Kind::Null)
        return {};
    if (kind == Kind::Integer) {
        const qint64 whole = row.integer(column);
        return {double(whole), whole > 0, false, whole};
    }
    const double value = row.real(column);
    // whole stays 0 because decimal routes the divisor to the decimal sum. A text or blob counts
    // whatever its value.
    return {value, kind == Kind::Text || kind == Kind::Blob || value > 0, true};
}

qint64 WholeDivisor(double sum)
{
    if (std::isnan(sum))
        return 0;
    // round(): halves away from zero below 2^52, where a double still holds
    // fractions.
    double r = sum;
    // Example: 2.5 becomes 3 and -0.5 becomes -1. Larger magnitudes hold no fraction and are left
    // as they are.
    if (std::fabs(r) <= 4503599627370496.0)
        r = double(qint64(r + (r < 0 ? -0.5 : 0.5)));
    // CAST AS INTEGER: beyond the range, its ends (2^63 itself is beyond).
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return qint64(r);
}

void ResultAccumulator::add(const Weight& weight, double mark)
{
    if (!weight.counts)
        return;
    // After one decimal weight, m_divisor is no longer used by result(). Example: weights 2
    // (whole) and 1.5 (real) give a decimal sum 3.5, so the divisor is 4.
    if (weight.decimal)
        m_decimal = true;
    else if (__builtin_add_overflow(m_divisor, weight.whole, &m_divisor))
        m_divisor = weight.whole < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Every weight that counts, whole or not, adds to the decimal sum, so it is complete if a
    // decimal weight arrives later.
    m_decimalDivisor += weight.value;
    // 0, SatWithoutMark and Absent add nothing to the total but still weigh in the divisor.
    if (mark > 0)
        m_total += weight.value * mark;
    if (mark == Absent || mark == 0)
        m_zeroOrAbsence = true;
    // SatWithoutMark (-1) can become the lowest mark, failing the 6 and 7 tests without setting
    // m_zeroOrAbsence.
    if (mark != Absent && (!m_lowest || mark < *m_lowest))
        m_lowest = mark;
}

ExamResult ResultAccumulator::result() const
{
    ExamResult r;
    r.total = m_total;
    r.average = JudgedAverage(m_total, m_decimal ? WholeDivisor(m_decimalDivisor) : m_divisor);
    // With no lowest mark these tests hold vacuously. A candidate with no counting subject still
    // ends Không đạt, because his average is 0.
    const bool allSeven = !m_lowest || *m_lowest >= 7;
    const bool allSix = !m_lowest || *m_lowest >= 6;
    // Example: average 8.2 with lowest mark 6.5 is not Giỏi (below 7) but is Khá.
    if (r.average >= 8 && allSeven && allSix && !m_zeroOrAbsence)
        r.category = Gioi;
    else if (r.average >= 6.5 && allSix && !m_zeroOrAbsence)
        r.category = Kha;
    else if (r.average >= 5 && !m_zeroOrAbsence)
        r.category = TrungBinh;
    else
        r.category = KhongDat;
    return r;
}

double JudgedAverage(double total, qint64 divisor)
{
    // A divisor of 0 or below, including a saturated negative sum, gives 0.
    return divisor > 0 ? RoundToDecimals(total / double(divisor), 1) : 0;
}

ExamResult JudgeMarks(const std::vector<JudgedMark>& marks)
{
    ResultAccumulator judge;
    for (const JudgedMark& m : marks)
        judge.add(Weight::Whole(m.coefficient), m.mark);
    return judge.result();
}

double RecordedMark(const ExamRecords& records, const QString& pupil, const QString& subject)
{
    const ExamRecord* record = records.find(pupil, subject);
    // The lambda dereferences record only when RecordedMark calls it, which happens only when a
    // record exists.
    return RecordedMark(record != nullptr, record && record->sat, [&] { return record->mark; });
}

CandidateJudgement JudgeColumns(const std::vector<std::optional<JudgedMark>>& columns)
{
    CandidateJudgement j;
    // Columns without a mark stay NotJudged. The others join the judgement in column order.
    j.marks.assign(columns.size(), NotJudged);
    std::vector<JudgedMark> judged;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i])
            continue;
        j.marks[i] = columns[i]->mark;
        judged.push_back(*columns[i]);
    }
    j.result = JudgeMarks(judged);
    return j;
}

CandidateJudgement JudgeCandidate(const ExamCandidate& candidate, const std::vector<ExamSubject>& subjects,
                                  const GroupSubjects& groups, const ExamRecords& records)
{
    std::vector<std::optional<JudgedMark>> columns(subjects.size());
    const auto group = groups.find(CodeKey(candidate.groupCode));
    // Without his group, every column stays std::nullopt and the result is that of no subjects.
    for (size_t i = 0; i < subjects.size() && group != groups.end(); ++i) {
        const auto setting = group->second.find(CodeKey(subjects[i].code));
        // Only a setting with regulationType 1 produces a judged column.
        if (setting != group->second.end() && setting->second.regulationType == 1)
            columns[i]
                = JudgedMark{setting->second.coefficient, RecordedMark(records, candidate.pupilCode, subjects[i].code)};
    }
    return JudgeColumns(columns);
}

QString CategoryName(int category)
{
    switch (category) {
    case Gioi: return u"Giỏi"_s;
    case Kha: return u"Khá"_s;
    case TrungBinh: return u"Trung bình"_s;
    case KhongDat: return u"Không đạt"_s;
    }
    return {};
}

ClassResultCounts TallyCategories(const std::vector<ExamResult>& results)
{
    ClassResultCounts t;
    t.candidates = qint64(results.size());
    if (results.empty()) {
        for (BandCount& c : t.counts)
            c = BandCount{-1, QString()};
        return t;
    }
    for (const ExamResult& r : results)
        if (r.category >= Gioi && r.category <= KhongDat)
            ++t.counts[size_t(r.category)].count;
    // Đỗ is the sum of Giỏi, Khá and Trung bình.
    t.counts[TallyDo].count = t.counts[TallyGioi].count + t.counts[TallyKha].count + t.counts[TallyTrungBinh].count;
    for (BandCount& c : t.counts)
        c.percent = PercentText(c.count, t.candidates, 2);
    return t;
}

ClassTally TallyClass(const db::Connection& year, const QString& className, const std::vector<ExamCandidate>& all,
                      const std::vector<ExamSubject>& subjects, const GroupSubjects& groups, const ExamRecords& records)
{
    ClassTally tally;
    tally.teacher = ReadHomeroomTeacher(year, className);
    std::vector<ExamResult> results;
    // Results follow the order CandidatesOfClass returns.
    for (const ExamCandidate& c : CandidatesOfClass(all, className))
        results.push_back(JudgeCandidate(c, subjects, groups, records).result);
    tally.counts = TallyCategories(results);
    return tally;
}

} // namespace statistics
