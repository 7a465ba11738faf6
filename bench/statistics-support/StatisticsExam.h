#pragma once
// The exam of the statistics benchmarks, of the size each benchmark takes as
// its argument (5,000, 20,000 or 80,000 candidates): the shared bench exam
// (three groups of nine subjects, the sample school's classes of 40 in grades
// 10 to 12), mathematics weighted 2 in every group, every exam subject in the
// school's subject list (the sample school names only a few of the bench's
// codes), with the indexes its class, grade and pupil lookups use. Made again when another size is asked
// for, so the benchmarks run size by size.
//
// The indexes: the pupils of the school year by class (the class lookup of
// every class and grade report) comes from the program's opening of the
// school-year data; the exam-day records by pupil (the foreign-key column)
// from the exam tables' templates. The latter is made here only when no index
// of the table starts with the column already.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace statisticsbench {

using namespace Qt::StringLiterals;

inline const QString Grade = u"10"_s;
inline const QString Subject = u"TO"_s;

struct Exam
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    int candidates = 0;
    QString className; // the first class of grade 10, by name
    int classSize = 0;
    bool ok = false;
};

inline Exam& exam()
{
    static Exam e;
    return e;
}

// Whether some index of `table` has `column` as its first column.
inline bool hasIndexOn(const db::Connection& c, const QString& table, const QString& column)
{
    db::Statement indexes(c,
                          u"SELECT 1 FROM pragma_index_list(?1) AS L "
                          u"JOIN pragma_index_info(L.name) AS I ON I.seqno = 0 WHERE I.name = ?2 COLLATE NOCASE"_s);
    indexes.bind(1, table);
    indexes.bind(2, column);
    return indexes.step();
}

inline void ensureIndex(db::Connection& c, const QString& name, const QString& table, const QString& column)
{
    if (!hasIndexOn(c, table, column))
        c.execute(u"CREATE INDEX "_s + name + u" ON "_s + table + u" ("_s + column + u')');
}

// The exam of `candidates` candidates open as the working data.
inline bool OpenStatisticsExam(int candidates)
{
    Exam& e = exam();
    if (e.candidates == candidates)
        return e.ok;
    SchoolConnection.close();
    YearConnection.close();
    e = Exam{};
    e.candidates = candidates;
    e.dir = std::make_unique<QTemporaryDir>();
    // TESSARIN_BENCH_KEEP=1 keeps the exam's folder, to look at its plans.
    if (qEnvironmentVariableIntValue("TESSARIN_BENCH_KEEP") == 1) {
        e.dir->setAutoRemove(false);
        std::fprintf(stderr, "exam folder: %s\n", qPrintable(e.dir->path()));
    }
    if (!benchsupport::OpenBenchExam(*e.dir, e.messages, 4, candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET Coefficient = 2 WHERE MaMon = 'TO'"_s);
    YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) "
                           u"SELECT DISTINCT MaMon, MaMon, 50 FROM exmPhanNhomMon"_s);
    if (!hasIndexOn(YearConnection, u"mDSHocsinh"_s, u"Tenlop"_s))
        return false; // the opening did not index the pupils by class
    ensureIndex(YearConnection, u"idxChitietThiHocSinh"_s, u"exmChitietThi"_s, u"MaHocSinh"_s);
    db::Statement first(YearConnection,
                        u"SELECT H.Tenlop, COUNT(*) FROM mPhanKhoiLop AS P "
                        u"JOIN mDSHocsinh AS H ON H.Tenlop = P.TenLop "
                        u"JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                        u"WHERE P.MakhoiLop = ? GROUP BY H.Tenlop ORDER BY H.Tenlop LIMIT 1"_s);
    first.bind(1, Grade);
    if (!first.step())
        return false;
    e.className = first.value(0).toString().trimmed();
    e.classSize = first.value(1).toInt();
    e.ok = true;
    return true;
}

// Skips the benchmark when the exam of its argument could not be made.
inline bool Ready(benchmark::State& state)
{
    if (OpenStatisticsExam(int(state.range(0))))
        return true;
    state.SkipWithError("the sample exam could not be made");
    return false;
}

using Entry = std::pair<const char*, void (*)(benchmark::State&)>;

// Every entry at each size, size by size (each exam is made once), or at
// the sizes given as `--size=N` arguments (removed from argv).
inline void RegisterSizes(const std::vector<Entry>& entries, int& argc, char** argv)
{
    std::vector<int> sizes;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(u"--size="_s))
            sizes.push_back(arg.mid(7).toInt());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (sizes.empty())
        sizes = {benchsupport::SmallExam, benchsupport::MediumExam, benchsupport::LargeExam};
    for (const int size : sizes)
        for (const auto& [name, run] : entries)
            benchmark::RegisterBenchmark(name, run)->ArgName("candidates")->Arg(size)->Unit(benchmark::kMillisecond);
}

// The main of a statistics benchmark: widgets (the documents measure their
// texts with the application's fonts), the entries at their sizes.
inline int RunStatisticsBenchmarks(const std::vector<Entry>& entries, int argc, char** argv)
{
    RegisterSizes(entries, argc, argv);
    const int rc = benchsupport::RunWidgetBenchmarks(argc, argv);
    exam().messages.reset();
    return rc;
}

} // namespace statisticsbench

namespace statisticsbench {

// The counts of a floor over a mark column `m` in the sample school's bands
// (10;8;6.5;5;0): the marks with a value, each band, the passes and the mark
// rows without a value (`row` names a column that is not Null on a mark row).
inline QString BandCountsSql(const QString& m, const QString& row)
{
    return u"COUNT(%1), SUM(%1 >= 8 AND %1 <= 10), SUM(%1 >= 6.5 AND %1 < 8), SUM(%1 >= 5 AND %1 < 6.5), "
           u"SUM(%1 > 0 AND %1 < 5), SUM(%1 = 0), SUM(%1 >= 5), SUM(%2 IS NOT NULL AND %1 IS NULL)"_s.arg(m, row);
}

// The pupils of a class (?1), or of a grade (?1) in any order or in code
// order (so that the grade's registrations, records and marks, keyed by
// pupil code, are met in key order; the LIMIT keeps the order from being
// merged away), as a table H.
inline const QString ClassPupilsSql = u"(SELECT Mahocsinh, Tenlop FROM mDSHocsinh WHERE Tenlop = ?1) AS H"_s;
inline QString GradePupilsSql(bool inCodeOrder)
{
    return u"(SELECT H.Mahocsinh AS Mahocsinh, H.Tenlop AS Tenlop FROM mPhanKhoiLop AS P "
           u"JOIN mDSHocsinh AS H ON H.Tenlop = P.TenLop WHERE P.MakhoiLop = ?1"_s
        + (inCodeOrder ? u" ORDER BY H.Mahocsinh LIMIT -1) AS H"_s : u") AS H"_s);
}

// A candidate's mark in a subject as his judgement takes it: the stored mark,
// else -1 when he sat, else -2 (no record, or not sat).
inline const QString JudgedMarkSql = u"CASE WHEN C.MaHocSinh IS NULL THEN -2 WHEN D.MarkValue IS NOT NULL "
                                     u"THEN D.MarkValue WHEN C.DaThi <> 0 THEN -1 ELSE -2 END"_s;

// Steps through every row of a floor's query, reading each value as the
// report reads its own.
inline int StepAll(db::Statement& rows)
{
    int n = 0;
    const int columns = rows.columnCount();
    while (rows.step()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(rows.value(i));
        ++n;
    }
    return n;
}

} // namespace statisticsbench

namespace statisticsbench {

// The figures of the class-by-class reports of a grade (?1) in one query:
// R, each candidate of the grade with each numeric subject of his own group,
// its record and mark; S, the subjects of the list (sat by a candidate of the
// grade); J, each candidate's judgement over the subjects of the list (the
// average rounded up from .49 as the reports do, Giỏi 0 to Không đạt 3) and
// whether he sat anything. Rows of kind 0: each class with a candidate who
// sat, its homeroom teacher, its candidates and the count of each category;
// with `passes`, rows of kind 1: each class and subject of the list, the
// marks with a value and those at 5 or above.
inline QString GradeClassFiguresSql(bool passes)
{
    QString sql = u"WITH R AS MATERIALIZED (SELECT TRIM(H.Tenlop) AS cls, K.MaHocSinh AS pupil, PN.MaMon AS subj, "
                  u"PN.Coefficient AS coef, C.DaThi <> 0 AS sat, D.MarkValue AS mv, "_s
        + JudgedMarkSql + u" AS v FROM "_s + GradePupilsSql(true)
        + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
          u"LEFT JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.RegulationType = 1 "
          u"LEFT JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
          u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon), "
          u"S AS (SELECT R.subj FROM R JOIN mDSMonhoc AS M ON M.Mamon = R.subj GROUP BY R.subj HAVING MAX(R.sat)), "
          u"J AS (SELECT cls, pupil, EXISTS (SELECT 1 FROM exmChitietThi AS C WHERE C.MaHocSinh = pupil "
          u"AND C.DaThi <> 0) AS satAny, INT(SUM(CASE WHEN w AND v > 0 THEN coef * v ELSE 0 END) * 10.0 "
          u"/ SUM(CASE WHEN w THEN coef END) + 0.51) / 10.0 AS a, MAX(w AND (v = -2 OR v = 0)) AS out, "
          u"MIN(CASE WHEN w AND v <> -2 THEN v END) AS low "
          u"FROM (SELECT *, coef > 0 AND subj IN S AS w FROM R) GROUP BY pupil) "
          u"SELECT 0, cls, (SELECT G.Hoten FROM mDSLophoc AS L JOIN mDSGiaovien AS G "
          u"ON G.Magiaovien = L.GiaovienCN WHERE L.Tenlop = cls), COUNT(*), "
          u"SUM(NOT out AND a >= 8 AND COALESCE(low, 10) >= 7), "
          u"SUM(NOT out AND a >= 6.5 AND COALESCE(low, 10) >= 6 AND NOT (a >= 8 AND COALESCE(low, 10) >= 7)), "
          u"SUM(NOT out AND a >= 5 AND NOT (a >= 6.5 AND COALESCE(low, 10) >= 6)) "
          u"FROM J GROUP BY cls HAVING MAX(satAny)"_s;
    if (passes)
        sql += u" UNION ALL SELECT 1, cls, subj, COUNT(mv), SUM(mv >= 5), NULL, NULL FROM R "
               u"WHERE subj IN S GROUP BY cls, subj"_s;
    return sql;
}

} // namespace statisticsbench

namespace statisticsbench {

// The band counts of each numeric subject that a candidate of the scope sat
// (its first sat record found for each subject), over the marks of the
// candidates whose own group marks it with numbers, in one query, every
// candidate reached from the scope's pupils: `anyOrder` and `codeOrder`
// (ClassPupilsSql, GradePupilsSql) name them as H, bound to ?1.
inline QString SubjectBandsFloorSql(const QString& anyOrder, const QString& codeOrder)
{
    const QString k = u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "_s;
    return u"WITH S AS MATERIALIZED (SELECT M.Mamon FROM mDSMonhoc AS M WHERE M.Mamon IN "
           u"(SELECT MaMon FROM exmPhanNhomMon WHERE RegulationType = 1) AND EXISTS (SELECT 1 FROM "_s
        + anyOrder + k
        + u"CROSS JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = M.Mamon "
          u"CROSS JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
          u"WHERE PN.RegulationType = 1 AND C.DaThi <> 0)) SELECT M.Mamon, M.Tenmon, "_s
        + BandCountsSql(u"D.MarkValue"_s, u"D.MaHocSinh"_s) + u" FROM "_s + codeOrder + k
        + u"CROSS JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.RegulationType = 1 "
          u"CROSS JOIN mDSMonhoc AS M ON M.Mamon = PN.MaMon "
          u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon "
          u"WHERE PN.MaMon IN (SELECT Mamon FROM S) GROUP BY M.Mamon ORDER BY M.STTMon, M.Mamon"_s;
}

// The band counts of one subject (?2) by class of a grade (?1) that sat
// anything, over the marks of the candidates whose own group marks it with
// numbers.
inline QString ClassBandsFloorSql()
{
    return u"SELECT TRIM(H.Tenlop) AS cls, "_s + BandCountsSql(u"D.MarkValue"_s, u"D.MaHocSinh"_s) + u" FROM "_s
        + GradePupilsSql(true)
        + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
          u"LEFT JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = ?2 AND N.RegulationType = 1 "
          u"LEFT JOIN exmDiem AS D ON N.MaMon IS NOT NULL AND D.MaHocSinh = K.MaHocSinh AND D.MaMon = ?2 "
          u"WHERE EXISTS (SELECT 1 FROM mDSKhoilop WHERE Makhoilop = ?1) "
          u"GROUP BY cls HAVING MAX(EXISTS (SELECT 1 FROM exmChitietThi AS C "
          u"WHERE C.MaHocSinh = K.MaHocSinh AND C.DaThi <> 0)) ORDER BY cls"_s;
}

} // namespace statisticsbench
