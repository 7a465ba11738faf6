// The statistics reads over the hand-worked exam of StatisticsQueriesFixture,
// and the results, tallies and mark counts made from them.
#include "StatisticsQueriesFixture.h"

#include "data/ExamTables.h"
#include "statistics/CandidateResults.h"
#include "statistics/MarkBands.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

QStringList codes(const std::vector<ExamSubject>& subjects)
{
    QStringList out;
    for (const ExamSubject& s : subjects)
        out.append(s.code);
    return out;
}

class StatisticsQueries : public testsupport::StatisticsQueriesFixture
{
};

} // namespace

TEST_F(StatisticsQueries, SubjectsClassesAndTeachers)
{
    // A subject is listed once however many coefficients the groups give
    // it, under the mark kind the candidate's own group gives it; a subject
    // nobody of the scope sat is not listed.
    const struct
    {
        const char* scope;
        bool grade;
        int kind;
        QStringList subjects;
    } cases[] = {
        {"T1", true, 1, {u"ZT"_s, u"ZV"_s, u"ZN"_s}},
        {"T1", true, 2, {u"ZV"_s, u"ZL"_s}},
        {"XB", false, 2, {u"ZV"_s}},
        {"XA", false, 1, {u"ZT"_s, u"ZV"_s}},
        {"XB", false, 1, {u"ZT"_s, u"ZV"_s, u"ZN"_s}},
        {"XC", false, 1, {u"ZT"_s, u"ZN"_s}},
        {" xc ", false, 2, {}},
        {"XD", false, 1, {}},
        {"T9", true, 1, {}},
    };
    for (const auto& c : cases) {
        const QString scope = QString::fromLatin1(c.scope);
        const std::vector<ExamSubject> subjects = c.grade ? ReadSubjectsOfGrade(YearConnection, scope, c.kind)
                                                          : ReadSubjectsOfClass(YearConnection, scope, c.kind);
        EXPECT_EQ(codes(subjects), c.subjects) << c.scope << ' ' << c.kind;
    }
    const std::vector<ExamSubject> grade = ReadSubjectsOfGrade(YearConnection, u" T1 "_s, 1);
    ASSERT_EQ(grade.size(), 3u);
    EXPECT_EQ(grade[0].name, u"Toán"_s);
    EXPECT_EQ(grade[2].name, u"Ngoại ngữ"_s);

    // XD's only candidate sat nothing.
    EXPECT_EQ(ReadClassesOfGrade(YearConnection, u"T1"_s), (QStringList{u"XA"_s, u"XB"_s, u"XC"_s}));
    EXPECT_TRUE(ReadClassesOfGrade(YearConnection, u"T9"_s).isEmpty());

    EXPECT_EQ(ReadHomeroomTeacher(YearConnection, u"XA"_s), u"Cô Lan"_s);
    EXPECT_EQ(ReadHomeroomTeacher(YearConnection, u"XB"_s), QString());
    EXPECT_EQ(ReadHomeroomTeacher(YearConnection, u"NOCLASS"_s), QString());
}

TEST_F(StatisticsQueries, CandidatesAndClassTallies)
{
    const std::vector<ExamCandidate> all = ReadExamCandidates(YearConnection);
    QStringList pupils;
    for (const ExamCandidate& c : all)
        pupils.append(c.pupilCode);
    // By room then number order; P7 is no pupil of the year.
    EXPECT_EQ(pupils, (QStringList{u"P1"_s, u"P2"_s, u"P3"_s, u"P9"_s, u"P4"_s, u"P5"_s, u"P6"_s}));
    const std::vector<ExamCandidate> xb = CandidatesOfClass(all, u" xb"_s);
    ASSERT_EQ(xb.size(), 2u);
    EXPECT_EQ(xb[1].groupCode, u"G2"_s);
    EXPECT_TRUE(CandidatesOfClass(all, u"NOCLASS"_s).empty());

    const GroupSubjects groups = ReadGroupSubjects(YearConnection);
    const ExamRecords records = ReadExamRecords(YearConnection);
    EXPECT_EQ(records.size(), 17u);
    EXPECT_EQ(ReadExamRecordsOfGrade(YearConnection, u"T1"_s).size(), 16u); // all but P7's
    const ExamRecords xbRecords = ReadExamRecordsOfClass(YearConnection, u" xb "_s);
    EXPECT_EQ(xbRecords.size(), 5u);
    EXPECT_EQ(xbRecords.find(u"P1"_s, u"ZT"_s), nullptr);
    ASSERT_NE(xbRecords.find(u"p4"_s, u"zv"_s), nullptr);
    EXPECT_EQ(xbRecords.find(u"p4"_s, u"zv"_s)->mark, 0.0);

    // Each candidate over the subjects of his class, weighted by his group.
    const struct
    {
        const char* cls;
        const char* pupil;
        std::vector<double> marks;
        double total;
        double average;
        int category;
    } cases[] = {
        {"XA", "P1", {9, 7.5}, 25.5, 8.5, Gioi},
        {"XA", "P2", {4, SatWithoutMark}, 8, 2.7, KhongDat},
        {"XB", "P3", {8, 6.5, NotJudged}, 22.5, 7.5, Kha},
        {"XB", "P4", {7, NotJudged, 5}, 12, 6, TrungBinh},
        {"XC", "P5", {10, 9}, 19, 9.5, Gioi},
        {"XC", "P6", {5, Absent}, 5, 2.5, KhongDat},
    };
    for (const auto& c : cases) {
        const QString cls = QString::fromLatin1(c.cls);
        const std::vector<ExamSubject> subjects = ReadSubjectsOfClass(YearConnection, cls, 1);
        const std::vector<ExamCandidate> of = CandidatesOfClass(all, cls);
        const auto it = std::find_if(of.begin(), of.end(),
                                     [&](const ExamCandidate& e) { return e.pupilCode == QLatin1String(c.pupil); });
        ASSERT_NE(it, of.end()) << c.pupil;
        const CandidateJudgement j = JudgeCandidate(*it, subjects, groups, records);
        EXPECT_EQ(j.marks, c.marks) << c.pupil;
        // The records of the class or of the grade alone judge the same.
        EXPECT_EQ(JudgeCandidate(*it, subjects, groups, ReadExamRecordsOfClass(YearConnection, cls)).marks, c.marks)
            << c.pupil;
        EXPECT_EQ(JudgeCandidate(*it, subjects, groups, ReadExamRecordsOfGrade(YearConnection, u"T1"_s)).marks, c.marks)
            << c.pupil;
        EXPECT_DOUBLE_EQ(j.result.total, c.total) << c.pupil;
        EXPECT_DOUBLE_EQ(j.result.average, c.average) << c.pupil;
        EXPECT_EQ(j.result.category, c.category) << c.pupil;
    }

    // The grade's subjects for every class of the grade: XB's P3 is still
    // judged without ZN (no subject of G1), P4 without ZV (letter-marked in
    // G2).
    const std::vector<ExamSubject> gradeSubjects = ReadSubjectsOfGrade(YearConnection, u"T1"_s, 1);
    const struct
    {
        const char* cls;
        const char* teacher;
        std::vector<qint64> counts; // Giỏi, Khá, Trung bình, Không đạt, Đỗ
        QStringList percents;
    } tallies[] = {
        {"XA", "Cô Lan", {1, 0, 0, 1, 1}, {u"50.00%"_s, u"0.00%"_s, u"0.00%"_s, u"50.00%"_s, u"50.00%"_s}},
        {"XB", "", {0, 1, 1, 0, 2}, {u"0.00%"_s, u"50.00%"_s, u"50.00%"_s, u"0.00%"_s, u"100.00%"_s}},
        {"XC", "", {1, 0, 0, 1, 1}, {u"50.00%"_s, u"0.00%"_s, u"0.00%"_s, u"50.00%"_s, u"50.00%"_s}},
        {"XD", "", {0, 0, 0, 1, 0}, {u"0.00%"_s, u"0.00%"_s, u"0.00%"_s, u"100.00%"_s, u"0.00%"_s}},
        {"NOCLASS", "", {-1, -1, -1, -1, -1}, {{}, {}, {}, {}, {}}},
    };
    for (const auto& t : tallies) {
        const ClassTally tally
            = TallyClass(YearConnection, QString::fromLatin1(t.cls), all, gradeSubjects, groups, records);
        EXPECT_EQ(tally.teacher, QString::fromUtf8(t.teacher)) << t.cls;
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(tally.counts.counts[k].count, t.counts[k]) << t.cls << ' ' << k;
            EXPECT_EQ(tally.counts.counts[k].percent, t.percents[qsizetype(k)]) << t.cls << ' ' << k;
        }
    }
}

TEST_F(StatisticsQueries, MarksOfASubjectByClassAndGrade)
{
    const std::vector<MarkRange> bands = ReadMarkBands(YearConnection); // empty table: the defaults
    ASSERT_EQ(bands.size(), 5u);
    const std::vector<ClassMark> zt = ReadSubjectMarks(YearConnection, u"ZT"_s);

    const struct
    {
        const char* cls;
        qint64 marked, withoutMark;
        std::vector<qint64> counts;
        QStringList percents;
        BandCount pass;
    } cases[] = {
        {"XA", 2, 0, {1, 0, 0, 1, 0}, {u"50.0%"_s, {}, {}, u"50.0%"_s, {}}, {1, u"50.00%"_s}},
        {"XB", 2, 0, {1, 1, 0, 0, 0}, {u"50.0%"_s, u"50.0%"_s, {}, {}, {}}, {2, u"100%"_s}},
        {"XD", 0, 1, {0, 0, 0, 0, 0}, {{}, {}, {}, {}, {}}, {0, {}}},
    };
    for (const auto& c : cases) {
        const MarkDistribution d = CountMarks(bands, MarksOfClass(zt, QString::fromLatin1(c.cls)));
        EXPECT_EQ(d.marked, c.marked) << c.cls;
        EXPECT_EQ(d.withoutMark, c.withoutMark) << c.cls;
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(d.bands[k].count, c.counts[k]) << c.cls << k;
            EXPECT_EQ(d.bands[k].percent, c.percents[qsizetype(k)]) << c.cls << k;
        }
        EXPECT_EQ(d.pass.count, c.pass.count) << c.cls;
        EXPECT_EQ(d.pass.percent, c.pass.percent) << c.cls;
    }

    // The grade: 9, 4, 8, 7, 10, 5 and P9's row without a value; P7 is not
    // of the year.
    const MarkDistribution g = CountMarks(bands, ReadSubjectMarksOfGrade(YearConnection, u"ZT"_s, u"T1"_s));
    EXPECT_EQ(g.marked, 6);
    EXPECT_EQ(g.withoutMark, 1);
    const std::vector<qint64> counts{3, 1, 1, 1, 0};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(g.bands[k].count, counts[k]) << k;
    EXPECT_EQ(g.bands[1].percent, u"16.7%"_s);
    EXPECT_EQ(g.pass.count, 5);
    EXPECT_EQ(g.pass.percent, u"83.33%"_s);
    EXPECT_TRUE(ReadSubjectMarksOfGrade(YearConnection, u"ZT"_s, u"T9"_s).empty());
}

TEST_F(StatisticsQueries, SchoolBandTables)
{
    const auto bandsOf = [&](const std::vector<std::pair<QVariant, QVariant>>& rows) {
        exec(u"DELETE FROM rMarkRange"_s);
        for (const auto& [max, min] : rows)
            exec(u"INSERT INTO rMarkRange (MaxValue, MinValue) VALUES (?, ?)"_s, {max, min});
        QStringList labels;
        for (const MarkRange& b : ReadMarkBands(YearConnection))
            labels.append(b.label);
        return labels;
    };
    EXPECT_EQ(bandsOf({}),
              (QStringList{u"8<=Điểm<=10"_s, u"6.5<=Điểm<8"_s, u"5<=Điểm<6.5"_s, u"0<Điểm<5"_s, u"Điểm=0"_s}));
    EXPECT_EQ(bandsOf({{10, 5}}), (QStringList{u"5<=Điểm<=10"_s, u"Điểm=5"_s}));
    // Read by MaxValue, highest first; a Null MinValue is 0; only the first
    // row's MaxValue counts.
    EXPECT_EQ(bandsOf({{5, QVariant()}, {10, 5}}), (QStringList{u"5<=Điểm<=10"_s, u"0<Điểm<5"_s, u"Điểm=0"_s}));
    // Bounds and marks keep their precision: a stored 6.4 is inside the band
    // starting at the bound 6.4.
    bandsOf({{10, 6.4}, {6.4, 0}});
    const MarkDistribution d = CountMarks(ReadMarkBands(YearConnection), {6.4, 6.39});
    EXPECT_EQ(d.bands[0].count, 1);
    EXPECT_EQ(d.bands[1].count, 1);

    exec(u"INSERT INTO rMarkRange (MaxValue, MinValue) VALUES (4, 'abc')"_s);
    try {
        ReadMarkBands(YearConnection);
        ADD_FAILURE() << "a bound that is no number was read";
    } catch (const StatisticsError& e) {
        EXPECT_EQ(e.operation, u"EstablishMarkRange"_s);
    }
}

TEST_F(StatisticsQueries, FailedReadsNameTheirOperation)
{
    exec(u"DROP TABLE exmDiem"_s);
    const struct
    {
        const char* operation;
        std::function<void()> read;
    } cases[] = {
        {"GetQualityMarkExam", [] { ReadSubjectMarks(YearConnection, u"ZT"_s); }},
        {"GetQualityMarkExam", [] { ReadSubjectMarksOfGrade(YearConnection, u"ZT"_s, u"T1"_s); }},
        {"GetResultMarkExam", [] { ReadExamRecords(YearConnection); }},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.operation;
        } catch (const StatisticsError& e) {
            EXPECT_EQ(e.operation, QString::fromLatin1(c.operation));
        }
    }
    exec(u"DROP TABLE mDSHocsinh"_s);
    EXPECT_THROW(ReadExamCandidates(YearConnection), StatisticsError);
    EXPECT_THROW(ReadClassesOfGrade(YearConnection, u"T1"_s), StatisticsError);
}

TEST_F(StatisticsQueries, AttendingPupilsWithTheMasterList)
{
    SchoolConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Ngaysinh, Gioitinh) VALUES "
                             u"('P3', 'HS P3', '2010-05-04', -1), ('P4', 'HS P4', NULL, NULL)"_s);
    exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES ('X''B')"_s);
    exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop, Khonghoc) VALUES ('P8', 'HS P8', 'XB', -1), "
         u"('Q1', 'HS Q1', 'X''B', 0)"_s);
    SchoolConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES ('P8', 'HS P8'), ('Q1', 'HS Q1')"_s);

    // P8 no longer attends; a class with an apostrophe is read as any other.
    const std::vector<ClassPupil> xb = ReadAttendingPupils(YearConnection, SchoolDbPath, u" XB "_s);
    ASSERT_EQ(xb.size(), 2u);
    EXPECT_EQ(xb[0].pupilCode, u"P3"_s);
    EXPECT_EQ(xb[0].birthDate.toString().left(10), u"2010-05-04"_s);
    EXPECT_NE(xb[0].gender.toLongLong(), 0);
    EXPECT_EQ(xb[1].pupilCode, u"P4"_s);
    EXPECT_TRUE(xb[1].birthDate.isNull());
    EXPECT_TRUE(xb[1].gender.isNull());
    const std::vector<ClassPupil> quoted = ReadAttendingPupils(YearConnection, SchoolDbPath, u"X'B"_s);
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].pupilCode, u"Q1"_s);
    // XA's pupils are missing from the master list.
    EXPECT_TRUE(ReadAttendingPupils(YearConnection, SchoolDbPath, u"XA"_s).empty());
}

// The shared pieces of the scoped reports reach the exam's growing tables
// (registrations, exam-day records, marks, pupils) only by key: no plan scans
// one of them, whatever the size of the exam (the plans do not depend on it
// without gathered statistics). The pupils indexed by class as the opening of
// the school-year data leaves them.
TEST_F(StatisticsQueries, ScopedReadsReachTheExamByKey)
{
    ASSERT_TRUE(AddPupilClassIndex(YearConnection));
    const auto plan = [](const QString& sql, const QString& value) {
        db::Statement rows(YearConnection, u"EXPLAIN QUERY PLAN "_s + sql);
        rows.bind(1, value);
        QStringList lines;
        while (rows.step())
            lines.append(rows.value(3).toString());
        return lines;
    };
    const struct
    {
        ReadScope scope;
        QString value;
    } scopes[] = {{ReadScope::Class, u"XA"_s}, {ReadScope::Grade, u"T1"_s}};
    for (const auto& s : scopes) {
        const QString pupils = u"SELECT 1 FROM "_s + ScopePupilsSql(s.scope, false);
        const QString queries[] = {
            u"SELECT K.MaHocSinh, C.DaThi, D.MarkValue FROM "_s + CandidateSubjectsSql(s.scope, true),
            u"SELECT K.MaHocSinh, C.DaThi, D.MarkValue FROM "_s + CandidateSubjectsSql(s.scope, false),
            u"SELECT M.Mamon FROM mDSMonhoc AS M WHERE "_s + SubjectSatSql(s.scope, u"1"_s),
            pupils + u" WHERE "_s + SatAnySql(u"H.Mahocsinh"_s),
        };
        for (const QString& sql : queries) {
            const QStringList lines = plan(sql, s.value);
            ASSERT_FALSE(lines.isEmpty()) << qPrintable(sql);
            // H is scanned only as the subquery of the scope's pupils.
            const bool pupilsAsSubquery = lines.contains(u"CO-ROUTINE H"_s) || lines.contains(u"MATERIALIZE H"_s);
            for (const QString& line : lines) {
                for (const char* alias : {"K", "C", "D", "H"}) {
                    const QString scan = u"SCAN "_s + QLatin1String(alias);
                    if (line == scan && QLatin1String(alias) == "H"_L1 && pupilsAsSubquery)
                        continue;
                    EXPECT_FALSE(line == scan || line.startsWith(scan + u' '))
                        << qPrintable(line) << " in " << qPrintable(sql);
                }
            }
        }
    }
}
