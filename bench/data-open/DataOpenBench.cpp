// Opening the school and school-year data with an exam of 3,000 candidates
// in 9 subjects loaded (ReOpenData + MoDLNamHoc, the login accepted), beside
// the floor of the same work through SQLite's C API alone: both files opened
// raw and checked as the opening checks them, the same rows read and the same
// settings recorded.
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/YearData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/settings/RegistryStore.h"
#include "sample-school/SampleSchool.h"
#include "../support/BenchSchool.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every one of the 3,000 sample pupils becomes a candidate of the one group.
constexpr int Pupils = 3000;
constexpr int Subjects = 9;
// With 24 per room, the group's room count (Pupils + PerRoom - 1) / PerRoom is (3000 + 23) / 24 =
// 125, and the last room is full.
constexpr int PerRoom = 24;

// Its login answer is always true and its busy signal does nothing, so opening never waits on a
// person.
class AcceptingHost : public DataHost
{
public:
    bool showLogin() override { return true; }
    void setBusy(bool) override {}
};

// One instance, made once by setup(), lives for the whole run; error keeps the first failure, and
// examRows is the counter both benchmarks report.
struct Setup
{
    QTemporaryDir dir;
    AcceptingHost host;
    std::unique_ptr<ScopedDataHost> hostScope;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString error;
    qint64 examRows = 0;
};

// Keeps only the first failure's text, so a later check cannot hide the cause, and returns ok
// unchanged so it can sit inside a condition.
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
    // All of the exam's rows go in under one transaction.
    db::Transaction t(year);
    year.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, VersionDB, Nienkhoa) "
                 u"VALUES ('KT01', 'Thi hoc ky I', '2027-01-15', 4, '2.0', '2026-2027')"_s);
    year.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES ('01', 'Khoi', 'A', ?, ?)"_s,
                 {Subjects, (Pupils + PerRoom - 1) / PerRoom});
    // Takes the first nine subjects of SubjectType 0 by STTMon; every cross join below uses this
    // temporary table, which is dropped before the commit.
    year.execute(u"CREATE TEMP TABLE subj AS SELECT Mamon FROM mDSMonhoc WHERE SubjectType = 0 ORDER BY STTMon LIMIT ?"_s,
                 {Subjects});
    year.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
                 u"SELECT '01', Mamon, '2027-01-15 07:30:00', 90, 1, 1 FROM subj"_s);
    // Numbers follow name order (HotenIndex, then Mahocsinh for equal names); for example rn = 25
    // gives SBD A00025, room (24 / 24) + 1 = 2, seat (24 % 24) + 1 = 1.
    year.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, SBD, SBDIndex, PhongThi, SttPhongThi) "
                 u"SELECT Mahocsinh, '01', Hoten, HotenIndex, 'A' || printf('%05d', rn), rn, (rn - 1) / ? + 1, "
                 u"(rn - 1) % ? + 1 FROM (SELECT Mahocsinh, Hoten, HotenIndex, "
                 u"row_number() OVER (ORDER BY HotenIndex, Mahocsinh) AS rn FROM mDSHocsinh LIMIT ?)"_s,
                 {PerRoom, PerRoom, Pupils});
    // The cross join gives one exam-day row per candidate per subject, 3,000 × 9 = 27,000 if nine
    // subjects were found.
    year.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi) "
                 u"SELECT s.Mamon, d.MaHocSinh, -1, 0, 1 FROM subj s, exmDangKyThi d"_s);
    // abs(random() % 1000) lies in 0..999, so each mark lies in 0.00..9.99.
    year.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) "
                 u"SELECT d.MaHocSinh, s.Mamon, round(abs(random() % 1000) / 100.0, 2) FROM subj s, exmDangKyThi d"_s);
    // The code comes from SBDIndex alone, so a candidate has the same code in every subject.
    year.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) "
                 u"SELECT d.MaHocSinh, s.Mamon, printf('P%06d', d.SBDIndex) FROM subj s, exmDangKyThi d"_s);
    // One bag per subject and room, its SLbaithi the number of candidates in that room.
    year.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                 u"SELECT '01', s.Mamon, d.PhongThi, s.Mamon || d.PhongThi, count(*) "
                 u"FROM subj s, exmDangKyThi d GROUP BY s.Mamon, d.PhongThi"_s);
    // The opening benchmark requires ExamDataStatus to read back as 1.
    year.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    year.execute(u"DROP TABLE temp.subj"_s);
    t.commit();
}

Setup& setup()
{
    // The lambda runs once, on the first call; after a failure it returns early with error set,
    // and each benchmark then skips.
    static Setup s = [] {
        Setup s;
        // The accepting host and the message scope stay installed for the whole run, and a failure
        // reported as a message is kept like a failed check.
        s.hostScope = std::make_unique<ScopedDataHost>(&s.host);
        s.messages = std::make_unique<ScriptedMessageScope>([&s](const QString& failure) {
            if (s.error.isEmpty())
                s.error = failure;
        });
        const QString app = benchsupport::MakeProgramFolder(s.dir.path(), TESSARIN_SYSTEM_DB);
        if (!check(s, !app.isEmpty(), "System.brx"))
            return s;

        SampleSchoolOptions options;
        options.dir = s.dir.filePath(u"data"_s);
        options.pupils = Pupils;
        options.systemPath = app;
        const SampleSchoolResult school = writeSampleSchool(options);
        if (!check(s, school.ok, "sample school"))
            return s;
        // The data files' paths are set from the year file before the first opening, which uses
        // them.
        SetPathsFromYearFile(school.yearDbPath);
        // First opening: the exam tables are created from the templates.
        if (!check(s, ReOpenData() && MoDLNamHoc(CurrentSchoolYear), "first opening"))
            return s;
        fillExam(YearConnection);
        // Counts the rows of every archived exam table after filling.
        for (const QString& table : ArchivedExamTables())
            s.examRows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
        // The connections are closed so the first timed iteration opens from scratch like every
        // other.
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
        // MoDLNamHoc runs only when ReOpenData succeeds; a run counts as opened only if the exam
        // loaded with status 1 and code KT01.
        const bool opened = ReOpenData() && MoDLNamHoc(CurrentSchoolYear);
        if (!opened || ExamDataStatus != 1 || CurrentExam.ExamCode != u"KT01"_s)
            check(s, false, "opening");
        // Closing each time makes every iteration a full opening.
        CloseDataConnections();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["examRows"] = double(s.examRows);
}

// --- the floor ------------------------------------------------------------

struct RawFile
{
    // Closing in the destructor releases the file on every return path; sqlite3_close_v2 on a null
    // handle does nothing.
    sqlite3* db = nullptr;
    ~RawFile() { sqlite3_close_v2(db); }
};

// Steps a statement to its end, reading every column of every row it gives.
bool stepThrough(sqlite3* db, const char* sql, const QList<QByteArray>& params = {})
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(statement, i + 1, params.at(i).constData(), int(params.at(i).size()), SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Every column of every row is read as text, so the floor pays for reading the values and
        // not just for stepping.
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// Opens a file as the opening does: its schema read and the quick check
// that files of this size get, foreign keys switched on.
bool openChecked(const QString& path, RawFile& file)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK)
        return false;
    // Waits up to 5,000 ms on a locked file instead of failing at once.
    sqlite3_busy_timeout(file.db, 5000);
    sqlite3_stmt* check = nullptr;
    // quick_check(1) reports at most one problem row; the file counts as sound only when that row
    // reads "ok".
    bool sound = stepThrough(file.db, "SELECT count(*) FROM sqlite_master")
        && sqlite3_prepare_v2(file.db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step(check) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    // Finalizing runs even when preparing failed; finalizing a null statement does nothing.
    sqlite3_finalize(check);
    return sound && sqlite3_exec(file.db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool rawOpening()
{
    // The three settings are built as byte arrays held for the whole function, as the static
    // binding in stepThrough needs.
    const QByteArray dataDir = QFileInfo(SchoolDbPath).absolutePath().toUtf8();
    const QByteArray schoolFile = QFileInfo(SchoolDbPath).fileName().toUtf8();
    const QByteArray programDir = AppPath.toUtf8();
    RawFile school;
    if (!openChecked(SchoolDbPath, school))
        return false;
    // the format, the settings, the school's name
    if (!stepThrough(school.db, "SELECT * FROM sysVars WHERE upper(trim(sVar)) = 'VERSION'")
        || !stepThrough(school.db, "SELECT * FROM sysVars"))
        return false;
    // the three settings the opening records, in one transaction
    if (sqlite3_exec(school.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK
        || !stepThrough(school.db, "UPDATE sysVars SET sDefault = ?1 WHERE sVar = 'DATAPATH'", {dataDir})
        || !stepThrough(school.db, "UPDATE sysVars SET sDefault = ?1 WHERE sVar = 'SCHOOLFILENAME'", {schoolFile})
        || !stepThrough(school.db, "UPDATE sysVars SET sDefault = ?1 WHERE sVar = 'SYSTEMPATH'", {programDir})
        || sqlite3_exec(school.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (!stepThrough(school.db, "SELECT Tentruong, Tentinh, TenQH FROM (mSchoolinfo INNER JOIN mTinh ON "
                            "mSchoolinfo.Matinh = mTinh.Matinh) INNER JOIN mQH ON mSchoolinfo.MaQH = mQH.MaQH"))
        return false;
    // the last working data in the settings store
    RegistryStore::setValue(OwnRegistryKey, u"LastWorkingDir"_s, QString::fromUtf8(dataDir));
    RegistryStore::setValue(OwnRegistryKey, u"LastWorkingDB"_s, YearDbPath);
    RegistryStore::sync();

    // The school file stays open while the year file is checked; both close when the function
    // returns.
    RawFile year;
    if (!openChecked(YearDbPath, year))
        return false;
    // the tables that make it school-year data, the exam tables' columns, the exam, its settings
    return stepThrough(year.db, "SELECT name FROM sqlite_master WHERE type = 'table'")
        && stepThrough(year.db, "SELECT name FROM pragma_table_info('exmList')")
        && stepThrough(year.db, "SELECT name FROM pragma_table_info('exmInfo')")
        && stepThrough(year.db, "SELECT count(*) FROM exmInfo")
        && stepThrough(year.db, "SELECT * FROM exmInfo WHERE ExamCode <> 'sys' AND ExamCode <> ''")
        && stepThrough(year.db, "SELECT sVar, sDefault FROM exmSYSVARS");
}

// Uses the same files as the opening benchmark; the first failure stops the loop and skips with
// its text.
void RawOpenFloor(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        check(s, rawOpening(), "raw opening");
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["examRows"] = double(s.examRows);
}

} // namespace

// Each benchmark runs for at least 2 seconds of measured time.
BENCHMARK(OpenSchoolYearWithExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RawOpenFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // The widget runner is used because the data layer's messages go through the message host.
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
