// The figures of the class and grade reports over the statistics fixture with
// the rows where a report that counts in SQL can go wrong: marks tied on the
// band edges, an average that only the 0.51 rule lifts to the next category,
// a subject weighted 0, a mark row without its exam-day record, a subject
// listed for the grade but not for one class, a letter-marked subject holding
// a number, and mark rows without a value.
//
//   changes to the fixture       P1 (XA, G1): ZT 7.949, ZV 7.949, ZK 2 (ZK numeric ×0 in G1)
//                                P4 (XB, G2): his ZN record removed, the mark 5 kept
//                                P11, P12 (XC, G2): ZT 8, ZN 6.5 and ZT 5, ZN 0
//
//   pupil  grade subjects ZT ZV ZN ZK              average  category
//   P1     7.949×2 7.949 (ZK ×0)                   7.949 → 8.0 by the 0.51 rule  Giỏi
//   P2     4×2, ZV sat without a mark              2.7      Không đạt
//   P3     8×2 6.5                                 7.5      Khá
//   P4     7, ZN absent (no record)                3.5      Không đạt (in XB's mark list ZN is no column: 7.0 Khá)
//   P5     10 9                                    9.5      Giỏi
//   P6     5, ZN absent                            2.5      Không đạt
//   P11    8 6.5                                   7.25     Khá
//   P12    5 0                                     2.5      Không đạt
#include "StatisticsQueriesFixture.h"

#include "statistics/ClassMarkListReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/GradeClassReports.h"
#include "statistics/GradeResultReport.h"
#include "statistics/SubjectQualityReport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

class EdgeCaseFigures : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        exec(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES ('ZK', 'Kỹ thuật', 96)"_s);
        exec(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType, Coefficient) VALUES ('G1', 'ZK', 1, 0)"_s);
        exec(u"UPDATE exmDiem SET MarkValue = 7.949 WHERE MaHocSinh = 'P1' AND MaMon IN ('ZT', 'ZV')"_s);
        sat(u"P1"_s, u"ZK"_s, true, 2);
        exec(u"DELETE FROM exmChitietThi WHERE MaHocSinh = 'P4' AND MaMon = 'ZN'"_s);
        int index = 7;
        for (const char* pupil : {"P11", "P12"}) {
            exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES (?, 'HS', 'XC')"_s,
                 {QString::fromLatin1(pupil)});
            exec(
                u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi, SBDIndex) VALUES (?, 'G2', 'HS', 2, ?)"_s,
                {QString::fromLatin1(pupil), ++index});
        }
        sat(u"P11"_s, u"ZT"_s, true, 8);
        sat(u"P11"_s, u"ZN"_s, true, 6.5);
        sat(u"P12"_s, u"ZT"_s, true, 5);
        sat(u"P12"_s, u"ZN"_s, true, 0);
    }
};

// The counts of a distribution: marked, each band, passes, without a value.
std::vector<qint64> countsOf(const MarkDistribution& d)
{
    std::vector<qint64> counts{d.marked};
    for (const BandCount& b : d.bands)
        counts.push_back(b.count);
    counts.push_back(d.pass.count);
    counts.push_back(d.withoutMark);
    return counts;
}

QStringList codesOf(const std::vector<ExamSubject>& subjects)
{
    QStringList codes;
    for (const ExamSubject& s : subjects)
        codes << s.code;
    return codes;
}

} // namespace

TEST_F(EdgeCaseFigures, BandCountsOfTiedMarksOnTheEdges)
{
    // Toán over the grade: 7.949, 4, 8, 7, 10, 5, 8, 5 and P9's row without a
    // value; the two 8s in the top band, the two 5s in 5<=Điểm<6.5.
    // Ngoại ngữ: 5 (a mark row whose record is gone still counts), 9, 6.5, 0
    // and P6's row without a value.
    // Kỹ thuật: P1's 2, weighted 0 but a band count all the same.
    const GradeResults grade = ReadGradeResults(YearConnection, u"T1"_s);
    ASSERT_EQ(grade.subjects.size(), 4u);
    const struct
    {
        const char* code;
        std::vector<qint64> counts; // marked, five bands, passes, without a value
        const char* pass;
    } subjects[] = {
        {"ZT", {8, 3, 2, 2, 1, 0, 7, 1}, "87.50%"},
        {"ZV", {2, 0, 2, 0, 0, 0, 2, 0}, "100%"},
        {"ZN", {4, 1, 1, 1, 0, 1, 3, 1}, "75.00%"},
        {"ZK", {1, 0, 0, 0, 1, 0, 0, 0}, "0.00%"},
    };
    for (size_t i = 0; i < grade.subjects.size(); ++i) {
        SCOPED_TRACE(subjects[i].code);
        EXPECT_EQ(grade.subjects[i].subject.code, QString::fromLatin1(subjects[i].code));
        EXPECT_EQ(countsOf(grade.subjects[i].marks), subjects[i].counts);
        EXPECT_EQ(grade.subjects[i].marks.pass.percent, QString::fromLatin1(subjects[i].pass));
    }

    // The same marks class by class.
    const ClassResultData xc = ReadClassResult(YearConnection, u"XC"_s);
    EXPECT_EQ(codesOf(xc.subjects), (QStringList{u"ZT"_s, u"ZN"_s}));
    ASSERT_EQ(xc.counts.size(), 2u);
    EXPECT_EQ(countsOf(xc.counts[0]), (std::vector<qint64>{4, 2, 0, 2, 0, 0, 4, 0}));
    EXPECT_EQ(countsOf(xc.counts[1]), (std::vector<qint64>{3, 1, 1, 0, 0, 1, 2, 1}));
    const ClassResultData xb = ReadClassResult(YearConnection, u"XB"_s);
    EXPECT_EQ(codesOf(xb.subjects), (QStringList{u"ZT"_s, u"ZV"_s})); // nobody of XB sat ZN any more
    const SubjectQualityTable quality
        = ReadSubjectQuality(YearConnection, {{u"ZT"_s, u"Toán"_s}, {u"T1"_s, u"Khối thử"_s}});
    ASSERT_EQ(quality.classes.size(), 3u); // XD sat nothing
    EXPECT_EQ(countsOf(quality.classes[0].marks), (std::vector<qint64>{2, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(countsOf(quality.classes[2].marks), countsOf(xc.counts[0]));
    // The grade's total: its classes that sat, so without P9's row of XD.
    EXPECT_EQ(countsOf(quality.total), (std::vector<qint64>{8, 3, 2, 2, 1, 0, 7, 0}));
}

TEST_F(EdgeCaseFigures, CategoriesAndPassesOfTheClasses)
{
    const GradeClassFigures f = ReadGradeClassFigures(YearConnection, u"T1"_s, true);
    EXPECT_EQ(codesOf(f.subjects), (QStringList{u"ZT"_s, u"ZV"_s, u"ZN"_s, u"ZK"_s}));
    ASSERT_EQ(f.classes.size(), 3u);
    const struct
    {
        const char* cls;
        qint64 candidates;
        std::vector<qint64> tally; // Giỏi, Khá, Trung bình, Không đạt, Đỗ
        QStringList passes;        // count and share of each subject
    } classes[] = {
        {"XA", 2, {1, 0, 0, 1, 1}, {u"1 50.00%"_s, u"1 100%"_s, u"0 "_s, u"0 0.00%"_s}},
        {"XB", 2, {0, 1, 0, 1, 1}, {u"2 100%"_s, u"1 100%"_s, u"1 100%"_s, u"0 "_s}},
        {"XC", 4, {1, 1, 0, 2, 2}, {u"4 100%"_s, u"0 "_s, u"2 66.67%"_s, u"0 "_s}},
    };
    for (size_t i = 0; i < f.classes.size(); ++i) {
        const GradeClassRow& row = f.classes[i];
        SCOPED_TRACE(classes[i].cls);
        EXPECT_EQ(row.className, QString::fromLatin1(classes[i].cls));
        EXPECT_EQ(row.tally.candidates, classes[i].candidates);
        std::vector<qint64> tally;
        for (const BandCount& c : row.tally.counts)
            tally.push_back(c.count);
        EXPECT_EQ(tally, classes[i].tally);
        QStringList passes;
        for (const BandCount& p : row.passes)
            passes << QString::number(p.count) + u' ' + p.percent;
        EXPECT_EQ(passes, classes[i].passes);
    }

    // The per-candidate judgement that the reports of single classes keep
    // agrees, class by class, over the grade's subjects.
    const std::vector<ExamCandidate> all = ReadExamCandidates(YearConnection);
    const GroupSubjects groups = ReadGroupSubjects(YearConnection);
    const ExamRecords records = ReadExamRecordsOfGrade(YearConnection, u"T1"_s);
    for (const GradeClassRow& row : f.classes) {
        const ClassTally expected = TallyClass(YearConnection, row.className, all, f.subjects, groups, records);
        EXPECT_EQ(row.tally.candidates, expected.counts.candidates) << row.className.toStdString();
        for (size_t k = 0; k < expected.counts.counts.size(); ++k) {
            EXPECT_EQ(row.tally.counts[k].count, expected.counts.counts[k].count) << row.className.toStdString();
            EXPECT_EQ(row.tally.counts[k].percent, expected.counts.counts[k].percent) << row.className.toStdString();
        }
    }
}

TEST_F(EdgeCaseFigures, MarkListsJudgeOverTheClassColumns)
{
    const struct
    {
        const char* cls;
        QStringList subjects;
        std::vector<QStringList> rows; // each candidate's marks, total, average, category
    } cases[] = {
        // ZK is sat, so a column, but weighs nothing (P2's absence from it
        // included); 7.949 averages to 8.0.
        {"XA",
         {u"ZT"_s, u"ZV"_s, u"ZK"_s},
         {{u"7.949"_s, u"7.949"_s, u"2"_s, u"23.847"_s, u"8.0"_s, u"Giỏi"_s},
          {u"4"_s, u""_s, u"Bỏ thi"_s, u"8"_s, u"2.7"_s, u"Không đạt"_s}}},
        // ZN is no column of XB: P4 is judged over Toán alone.
        {"XB",
         {u"ZT"_s, u"ZV"_s},
         {{u"8"_s, u"6.5"_s, u"22.5"_s, u"7.5"_s, u"Khá"_s}, {u"7"_s, u""_s, u"7"_s, u"7.0"_s, u"Khá"_s}}},
        {"XC",
         {u"ZT"_s, u"ZN"_s},
         {{u"10"_s, u"9"_s, u"19"_s, u"9.5"_s, u"Giỏi"_s},
          {u"5"_s, u"Bỏ thi"_s, u"5"_s, u"2.5"_s, u"Không đạt"_s},
          {u"8"_s, u"6.5"_s, u"14.5"_s, u"7.3"_s, u"Khá"_s},
          {u"5"_s, u"0"_s, u"5"_s, u"2.5"_s, u"Không đạt"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const ClassMarkList list = ReadClassMarkList(YearConnection, QString::fromLatin1(c.cls));
        EXPECT_EQ(codesOf(list.subjects), c.subjects);
        ASSERT_EQ(list.rows.size(), c.rows.size());
        for (size_t r = 0; r < list.rows.size(); ++r) {
            const CandidateJudgement& j = list.rows[r].judgement;
            QStringList texts;
            for (const double mark : j.marks)
                texts << MarkListMarkText(mark);
            texts << QString::number(j.result.total, 'g', 7) << QString::number(j.result.average, 'f', 1)
                  << CategoryName(j.result.category);
            EXPECT_EQ(texts, c.rows[r]);
        }
    }
}

namespace {

// The figures of a class row: candidates, each category's count, each
// subject's passes with their share.
QStringList figuresOf(const GradeClassRow& row)
{
    QStringList out{row.className, QString::number(row.tally.candidates)};
    for (const BandCount& c : row.tally.counts)
        out << QString::number(c.count) + u' ' + c.percent;
    for (const BandCount& p : row.passes)
        out << QString::number(p.count) + u' ' + p.percent;
    return out;
}

std::vector<QStringList> figuresOf(const GradeClassFigures& f)
{
    std::vector<QStringList> rows{codesOf(f.subjects)};
    for (const GradeClassRow& row : f.classes)
        rows.push_back(figuresOf(row));
    return rows;
}

std::vector<std::vector<qint64>> countsOf(const SubjectQualityTable& t)
{
    std::vector<std::vector<qint64>> rows;
    for (const SubjectQualityRow& row : t.classes)
        rows.push_back(countsOf(row.marks));
    rows.push_back(countsOf(t.total));
    return rows;
}

const SubjectGradeChoice NgoaiNgu{{u"ZN"_s, u"Ngoại ngữ"_s}, {u"T1"_s, u"Khối thử"_s}};

class GradePass : public testsupport::StatisticsQueriesFixture
{
};

} // namespace

// A grade's figures come from one pass over its candidates: a group that
// spells a subject's code in another case, and records that do, count under
// the school's subject as before; a class whose only candidate sat nothing
// but a letter-marked subject is listed (his numeric subjects absences),
// while XD, which sat nothing, is not.
TEST_F(GradePass, GradeFiguresOverCodesInAnotherCaseAndLetterSubjectsAlone)
{
    const std::vector<QStringList> figures = figuresOf(ReadGradeClassFigures(YearConnection, u"T1"_s, true));
    const auto quality = countsOf(ReadSubjectQuality(YearConnection, NgoaiNgu));
    exec(u"UPDATE exmPhanNhomMon SET MaMon = 'zn' WHERE MaNhom = 'G2' AND MaMon = 'ZN'"_s);
    exec(u"UPDATE exmChitietThi SET MaMon = 'zn' WHERE MaHocSinh = 'P5' AND MaMon = 'ZN'"_s);
    exec(u"UPDATE exmDiem SET MaMon = 'zN' WHERE MaHocSinh = 'P4' AND MaMon = 'ZN'"_s);
    EXPECT_EQ(figuresOf(ReadGradeClassFigures(YearConnection, u"T1"_s, true)), figures);
    EXPECT_EQ(countsOf(ReadSubjectQuality(YearConnection, NgoaiNgu)), quality);

    exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES ('XE')"_s);
    exec(u"INSERT INTO mPhanKhoiLop (MakhoiLop, TenLop) VALUES ('T1', 'XE')"_s);
    exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop) VALUES ('P13', 'HS P13', 'XE')"_s);
    exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi, SBDIndex) VALUES ('P13', 'G1', 'HS', 1, 9)"_s);
    sat(u"P13"_s, u"ZL"_s, true, std::nullopt);
    sat(u"P13"_s, u"ZT"_s, false, std::nullopt);
    const GradeClassFigures f = ReadGradeClassFigures(YearConnection, u"T1"_s, true);
    ASSERT_EQ(f.classes.size(), 4u);
    EXPECT_EQ(figuresOf(f.classes[3]),
              (QStringList{u"XE"_s, u"1"_s, u"0 0.00%"_s, u"0 0.00%"_s, u"0 0.00%"_s, u"1 100.00%"_s, u"0 0.00%"_s,
                           u"0 "_s, u"0 "_s, u"0 "_s}));
    const SubjectQualityTable t = ReadSubjectQuality(YearConnection, NgoaiNgu);
    QStringList classes;
    for (const SubjectQualityRow& row : t.classes)
        classes << row.className;
    EXPECT_EQ(classes, (QStringList{u"XA"_s, u"XB"_s, u"XC"_s, u"XE"_s}));
    EXPECT_EQ(countsOf(t.classes[3].marks), (std::vector<qint64>{0, 0, 0, 0, 0, 0, 0, 0}));
}
