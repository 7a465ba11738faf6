// Opening the school and school-year data with an exam of 3,000 candidates
// in 9 subjects loaded (ReOpenData + MoDLNamHoc, the login accepted), beside
// the floor of copying the exam's rows out of the school-year file with plain
// SQL (INSERT ... SELECT from the attached file).
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/YearData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/settings/RegistryStore.h"
#include "sample-school/SampleSchool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pupils = 3000;
constexpr int Subjects = 9;
constexpr int PerRoom = 24;

class AcceptingHost : public DataHost
{
public:
    bool showLogin() override { return true; }
    void setBusy(bool) override {}
};

struct Setup
{
    QTemporaryDir dir;
    AcceptingHost host;
    std::unique_ptr<ScopedDataHost> hostScope;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString error;
    qint64 examRows = 0;
};

bool check(Setup& s, bool ok, const char* what)
{
    if (!ok && s.error.isEmpty())
        s.error = QString::fromUtf8(what);
    return ok;
}

// A school of 3,000 pupils whose school-year data holds one exam: every
// pupil a candidate of one group in 9 subjects, with exam-day records,
// marks, anonymisation codes and the paper bags of every room.
void fillExam(db::Connection& year)
{
    db::Transaction t(year);
    year.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, VersionDB, Nienkhoa) "
                 u"VALUES ('KT01', 'Thi hoc ky I', '2027-01-15', 4, '2.0', '2026-2027')"_s);
    year.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES ('01', 'Khoi', 'A', ?, ?)"_s,
                 {Subjects, (Pupils + PerRoom - 1) / PerRoom});
    year.execute(u"CREATE TEMP TABLE subj AS SELECT Mamon FROM mDSMonhoc WHERE SubjectType = 0 ORDER BY STTMon LIMIT ?"_s,
                 {Subjects});
    year.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
                 u"SELECT '01', Mamon, '2027-01-15 07:30:00', 90, 1, 1 FROM subj"_s);
    year.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, SBD, SBDIndex, PhongThi, SttPhongThi) "
                 u"SELECT Mahocsinh, '01', Hoten, HotenIndex, 'A' || printf('%05d', rn), rn, (rn - 1) / ? + 1, "
                 u"(rn - 1) % ? + 1 FROM (SELECT Mahocsinh, Hoten, HotenIndex, "
                 u"row_number() OVER (ORDER BY HotenIndex, Mahocsinh) AS rn FROM mDSHocsinh LIMIT ?)"_s,
                 {PerRoom, PerRoom, Pupils});
    year.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi) "
                 u"SELECT s.Mamon, d.MaHocSinh, -1, 0, 1 FROM subj s, exmDangKyThi d"_s);
    year.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) "
                 u"SELECT d.MaHocSinh, s.Mamon, round(abs(random() % 1000) / 100.0, 2) FROM subj s, exmDangKyThi d"_s);
    year.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) "
                 u"SELECT d.MaHocSinh, s.Mamon, printf('P%06d', d.SBDIndex) FROM subj s, exmDangKyThi d"_s);
    year.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                 u"SELECT '01', s.Mamon, d.PhongThi, s.Mamon || d.PhongThi, count(*) "
                 u"FROM subj s, exmDangKyThi d GROUP BY s.Mamon, d.PhongThi"_s);
    year.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    year.execute(u"DROP TABLE temp.subj"_s);
    t.commit();
}

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.hostScope = std::make_unique<ScopedDataHost>(&s.host);
        s.messages = std::make_unique<ScriptedMessageScope>([&s](const QString& failure) {
            if (s.error.isEmpty())
                s.error = failure;
        });
        const QString app = s.dir.filePath(u"app"_s);
        QDir().mkpath(app);
        AppPath = app;
        RegistryStore::setLocation(s.dir.filePath(u"registry.ini"_s));
        if (!check(s, QFile::copy(QString::fromUtf8(TESSARIN_SYSTEM_DB), app + u"/System.brx"_s), "System.brx"))
            return s;
        QFile::setPermissions(app + u"/System.brx"_s, QFile::ReadOwner | QFile::WriteOwner);
        SystemConnection = db::Connection::open(app + u"/System.brx"_s);

        SampleSchoolOptions options;
        options.dir = s.dir.filePath(u"data"_s);
        options.pupils = Pupils;
        options.systemPath = app;
        const SampleSchoolResult school = writeSampleSchool(options);
        if (!check(s, school.ok, "sample school"))
            return s;
        SetPathsFromYearFile(school.yearDbPath);
        // First opening: the exam tables are created from the templates.
        if (!check(s, ReOpenData() && MoDLNamHoc(CurrentSchoolYear), "first opening"))
            return s;
        fillExam(YearConnection);
        for (const QString& table : ArchivedExamTables())
            s.examRows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
        CloseDataConnections();
        return s;
    }();
    return s;
}

void OpenSchoolYearWithExam(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        const bool opened = ReOpenData() && MoDLNamHoc(CurrentSchoolYear);
        if (!opened || ExamDataStatus != 1 || CurrentExam.ExamCode != u"KT01"_s)
            check(s, false, "opening");
        CloseDataConnections();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["examRows"] = double(s.examRows);
}

// The floor: the same exam rows copied out of the school-year file with plain
// SQL into a fresh file.
void CopyExamRowsFloor(benchmark::State& state)
{
    Setup& s = setup();
    const QString scratch = s.dir.filePath(u"floor.db"_s);
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        QFile::remove(scratch);
        db::Connection c = db::Connection::open(scratch, db::Connection::OpenMode::Create);
        const QString alias = c.attachFile(YearDbPath);
        {
            db::Transaction t(c);
            for (const QString& table : ArchivedExamTables()) {
                c.execute(u"CREATE TABLE main."_s + table + u" AS SELECT * FROM "_s + alias + u"."_s + table
                          + u" WHERE 0"_s);
                c.execute(u"INSERT INTO main."_s + table + u" SELECT * FROM "_s + alias + u"."_s + table);
            }
            t.commit();
        }
        c.close();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["examRows"] = double(s.examRows);
}

} // namespace

BENCHMARK(OpenSchoolYearWithExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CopyExamRowsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAllConnections();
    return 0;
}
