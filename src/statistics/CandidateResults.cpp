#include "statistics/CandidateResults.h"

#include "common/SmallHelpers.h"

using namespace Qt::StringLiterals;

namespace statistics {

int ClassifyFigures(double average, std::optional<double> lowest, bool zeroOrAbsence)
{
    const bool allSeven = !lowest || *lowest >= 7;
    const bool allSix = !lowest || *lowest >= 6;
    if (average >= 8 && allSeven && allSix && !zeroOrAbsence)
        return Gioi;
    if (average >= 6.5 && allSix && !zeroOrAbsence)
        return Kha;
    if (average >= 5 && !zeroOrAbsence)
        return TrungBinh;
    return KhongDat;
}

int ClassifyResult(const std::vector<JudgedMark>& marks, double average)
{
    std::optional<double> lowest;
    bool zeroOrAbsence = false;
    for (const JudgedMark& m : marks) {
        if (m.coefficient <= 0)
            continue;
        if (m.mark == Absent) {
            zeroOrAbsence = true;
            continue;
        }
        if (!lowest || m.mark < *lowest)
            lowest = m.mark;
        if (m.mark == 0)
            zeroOrAbsence = true;
    }
    return ClassifyFigures(average, lowest, zeroOrAbsence);
}

double JudgedAverage(double total, qint64 divisor)
{
    return divisor > 0 ? RoundToDecimals(total / double(divisor), 1) : 0;
}

ExamResult JudgeMarks(const std::vector<JudgedMark>& marks)
{
    ExamResult r;
    qint64 divisor = 0;
    for (const JudgedMark& m : marks) {
        if (m.coefficient <= 0)
            continue;
        divisor += m.coefficient;
        if (m.mark > 0)
            r.total += m.coefficient * m.mark;
    }
    r.average = JudgedAverage(r.total, divisor);
    r.category = ClassifyResult(marks, r.average);
    return r;
}

double RecordedMark(const ExamRecords& records, const QString& pupil, const QString& subject)
{
    const ExamRecord* record = records.find(pupil, subject);
    if (!record)
        return Absent;
    if (record->mark)
        return *record->mark;
    return record->sat ? SatWithoutMark : Absent;
}

QString RecordedMarkSql()
{
    static_assert(SatWithoutMark == -1 && Absent == -2);
    return u"CASE WHEN C.MaHocSinh IS NULL THEN -2 WHEN D.MarkValue IS NOT NULL THEN D.MarkValue "
           u"WHEN C.DaThi <> 0 THEN -1 ELSE -2 END"_s;
}

CandidateJudgement JudgeColumns(const std::vector<std::optional<JudgedMark>>& columns)
{
    CandidateJudgement j;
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
    for (size_t i = 0; i < subjects.size() && group != groups.end(); ++i) {
        const auto setting = group->second.find(CodeKey(subjects[i].code));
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
    for (const ExamCandidate& c : CandidatesOfClass(all, className))
        results.push_back(JudgeCandidate(c, subjects, groups, records).result);
    tally.counts = TallyCategories(results);
    return tally;
}

} // namespace statistics
