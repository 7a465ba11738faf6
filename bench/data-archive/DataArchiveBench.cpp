// Backing an exam up to its archive file and importing it back, beside the
// floor of copying the same rows with plain SQL on an attached file.
//
// The school: 3,000 pupils; the exam: every pupil a candidate in one of three
// groups, nine subjects each (27,000 exam-day records, marks and
// anonymisation codes), rooms of 24 with their paper bags.
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pupils = 3000;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString archive;
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

void fillExam(db::Connection& c)
{
    db::Transaction transaction(c);
    c.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('KT01', '2026-12-15', 'HK1')"_s);
    c.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, MarkInputType, "
              u"VersionDB, Nienkhoa, KeyPhach) VALUES ('KT01', ?, '2026-12-15', 4, 0, 3, '2.0', '2026-2027', 1)"_s,
              {u"Kiểm tra học kỳ I"_s});
    c.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES "
              u"('01', ?, 'A', 9), ('02', ?, 'B', 9), ('03', ?, 'C', 9)"_s,
              {u"Khối 10"_s, u"Khối 11"_s, u"Khối 12"_s});
    c.execute(u"CREATE TEMP TABLE subjects (MaMon TEXT, n INTEGER)"_s);
    c.execute(u"INSERT INTO subjects VALUES ('TO', 1), ('VA', 2), ('AV', 3), ('LY', 4), ('HO', 5), ('SI', 6), "
              u"('SU', 7), ('DI', 8), ('GD', 9)"_s);
    c.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
              u"SELECT g.MaNhom, s.MaMon, '2026-12-15 07:30:00', 90, 1, 1 FROM exmDSnhom g, subjects s"_s);
    c.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Gioitinh, SBD, SBDIndex, PhongThi, "
              u"SttPhongThi, MarkSum, MarkTotal) "
              u"SELECT Mahocsinh, printf('%02d', (rn - 1) % 3 + 1), Hoten, HotenIndex, -(rn % 2), "
              u"printf('K%04d', rn), rn, (rn - 1) / 3 / 24 + 1, (rn - 1) / 3 % 24 + 1, 60.5, 60.5 "
              u"FROM (SELECT *, row_number() OVER (ORDER BY Mahocsinh) AS rn FROM mDSHocsinh)"_s);
    c.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi) "
              u"SELECT s.MaMon, k.MaHocSinh, -1, 0, 2 FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) "
              u"SELECT k.MaHocSinh, s.MaMon, (k.SBDIndex * 7 + s.n * 3) % 41 * 0.25 FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) "
              u"SELECT k.MaHocSinh, s.MaMon, printf('%s%05d', s.MaMon, k.SBDIndex) FROM exmDangKyThi k, subjects s"_s);
    c.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
              u"SELECT k.MaNhom, s.MaMon, k.PhongThi, s.MaMon || k.MaNhom || k.PhongThi, count(*) "
              u"FROM exmDangKyThi k, subjects s GROUP BY k.MaNhom, s.MaMon, k.PhongThi"_s);
    c.execute(u"DROP TABLE temp.subjects"_s);
    transaction.commit();
}

bool setUp()
{
    School& s = school();
    if (s.ok)
        return true;
    s.messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data"_s);
    options.pupils = Pupils;
    options.overwrite = true;
    const SampleSchoolResult result = writeSampleSchool(options);
    if (!result.ok)
        return false;
    const QString system = s.dir.filePath(u"System.brx"_s);
    QFile::copy(QString::fromUtf8(TESSARIN_SYSTEM_DB_PATH), system);
    QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner);
    SystemConnection = db::Connection::open(system);
    DataDir = options.dir;
    SchoolDbPath = result.schoolDbPath;
    YearDbPath = result.yearDbPath;
    CurrentSchoolYear = result.schoolYear;
    YearConnection = db::Connection::open(YearDbPath);
    if (PrepareExamTables(YearConnection) != ExamTablesStatus::Ready)
        return false;
    fillExam(YearConnection);
    QDir().mkpath(DataDir + u"/Exam2026"_s);
    s.archive = ExamArchivePath(u"KT01"_s);
    s.ok = true;
    return true;
}

qint64 rowsOfExam()
{
    qint64 rows = 0;
    for (const QString& table : ArchivedExamTables())
        rows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    return rows;
}

// The floor of the backup: the same nine tables copied into a new attached
// file with CREATE TABLE … AS SELECT, in one transaction.
void copyOut(const QString& path)
{
    QFile(path).open(QIODevice::WriteOnly);
    const QString alias = YearConnection.attachFile(path);
    {
        db::Transaction transaction(YearConnection);
        for (const QString& table : ArchivedExamTables())
            YearConnection.execute(u"CREATE TABLE "_s + alias + u'.' + table + u" AS SELECT * FROM main."_s + table);
        transaction.commit();
    }
    YearConnection.detach(alias);
}

// The floor of the import: INSERT … SELECT from the attached archive into the
// emptied working tables, in one transaction.
void copyIn(const QString& path)
{
    const QString alias = YearConnection.attachFile(path);
    {
        db::Transaction transaction(YearConnection);
        for (const QString& table : ArchivedExamTables())
            YearConnection.execute(u"INSERT INTO main."_s + table + u" SELECT * FROM "_s + alias + u'.' + table);
        transaction.commit();
    }
    YearConnection.detach(alias);
}

void BackupExam(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        if (!BackupExamData(YearConnection, path)) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    state.counters["rows"] = double(rowsOfExam());
}

void BackupFloor(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"floor.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        copyOut(path);
    }
}

void ImportExam(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    if (!QFile::exists(path) && !BackupExamData(YearConnection, path)) {
        state.SkipWithError("the backup failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        if (!ImportExamFile(YearConnection, path)) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.counters["rows"] = double(rowsOfExam());
}

void ImportFloor(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    if (!QFile::exists(path) && !BackupExamData(YearConnection, path)) {
        state.SkipWithError("the backup failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        copyIn(path);
    }
}

} // namespace

BENCHMARK(BackupFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BackupExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ImportFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ImportExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    YearConnection.close();
    SystemConnection.close();
    return 0;
}
