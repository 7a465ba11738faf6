// Start-up up to the login on a school of 3,000 pupils: the checks,
// System.brx, the main window, the settings store, the school and school-year
// databases, the exam tables and the working exam, with a login that answers
// at once. The splash does not wait. StartupToLogin: the working tables hold
// an exam with every pupil registered, and it includes the main window;
// StartupChainOnly stands a bare widget in for the window. BetweenExams: the
// same school with no exam in its working tables, which each start empties
// and fills with the school's operators again, with the main window.
// FirstOpening: the same school as the sample writer leaves it, its
// school-year file without exam tables, so that each start creates them (the
// first start of a new school year), with the main window.
//
// Each case reports peak_mib, the process's peak resident size during a start
// (the highest of the starts), and step_mib, how far that rose above the size
// before the start.
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "mainwin/ExamCreation.h"
#include "mainwin/StartupSequence.h"
#include "mainwin/frmSeas.h"
#include "platform/forms/Forms.h"
#include "platform/settings/RegistryStore.h"
#include "sample-school/SampleSchool.h"
#include "../support/BenchSchool.h"
#include "../support/StepMemory.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class AnsweringLogin : public DataHost
{
public:
    bool showLogin() override { return true; }
};

// What the school-year file holds when a start opens it.
enum class WorkingTables { Exam, NoExam, NotCreated };

struct School
{
    QTemporaryDir dir;
    QString appDir;
    SampleSchoolResult sample;
    WorkingTables tables = WorkingTables::Exam;
    bool ok = false;

    explicit School(WorkingTables working)
        : tables(working)
    {
        appDir = benchsupport::MakeProgramFolder(dir.path(), TESSARIN_BINARY_DIR "/bin/System.brx");
        if (appDir.isEmpty())
            return;

        SampleSchoolOptions options;
        options.dir = dir.filePath(u"data"_s);
        options.pupils = 3000;
        options.systemPath = appDir;
        options.settingsFile = RegistryStore::location();
        sample = writeSampleSchool(options);
        if (!sample.ok)
            return;
        if (tables == WorkingTables::NotCreated) {
            // Copies of the two files as written, put back before each start.
            ok = QFile::copy(sample.schoolDbPath, writtenCopy(sample.schoolDbPath))
                && QFile::copy(sample.yearDbPath, writtenCopy(sample.yearDbPath));
            return;
        }

        // The working tables with an exam of every pupil in one group.
        SchoolDbPath = sample.schoolDbPath;
        YearDbPath = sample.yearDbPath;
        CurrentSchoolYear = sample.schoolYear;
        SchoolConnection = db::Connection::open(SchoolDbPath);
        YearConnection = db::Connection::open(YearDbPath);
        if (!CreateTablesFromTemplate(ExamTables(), YearConnection, 2))
            return;
        if (tables == WorkingTables::NoExam) {
            closeAll();
            ok = true;
            return;
        }
        ExamSettings exam;
        exam.code = u"HK1"_s;
        exam.name = u"Kiểm tra học kỳ I"_s;
        exam.date = QDate(2026, 12, 15);
        CreateExam(YearConnection, SchoolDbPath, CurrentSchoolYear, u"2.0"_s, exam, 3);
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES ('01', 'Toan truong', 'A')"_s);
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex) "
                               u"SELECT Mahocsinh, '01', Hoten, HotenIndex FROM mDSHocsinh"_s);
        closeAll();
        ok = true;
    }

    QString writtenCopy(const QString& path) const { return dir.filePath(u"written-"_s + QFileInfo(path).fileName()); }

    // The two files back as the sample writer left them, on the disk as a
    // file written long before would be: the start's first sync does not
    // write the whole copy.
    bool restoreWritten() const
    {
        for (const QString& path : {sample.schoolDbPath, sample.yearDbPath}) {
            QFile::remove(path);
            QFile::remove(path + u"-journal"_s);
            if (!QFile::copy(writtenCopy(path), path))
                return false;
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
                return false;
        }
        return true;
    }

    static void closeAll()
    {
        YearConnection.close();
        SchoolConnection.close();
        SystemConnection.close();
        ExamDataStatus = 0;
        CurrentExam = ExamInfo();
    }
};

School& school(WorkingTables tables)
{
    switch (tables) {
    case WorkingTables::NoExam: {
        static School s(WorkingTables::NoExam);
        return s;
    }
    case WorkingTables::NotCreated: {
        static School s(WorkingTables::NotCreated);
        return s;
    }
    case WorkingTables::Exam:
        break;
    }
    static School s(WorkingTables::Exam);
    return s;
}

void runStartup(benchmark::State& state, bool realMainWindow, WorkingTables tables = WorkingTables::Exam)
{
    School& s = school(tables);
    if (!s.ok) {
        state.SkipWithError("the sample school could not be written");
        return;
    }
    // Each school points the settings at itself when it is written: the one
    // started here is the last one worked on.
    RegistryStore::setValue(u"Software/Kalvoro/Tessarin"_s, u"LastWorkingDB"_s, s.sample.yearDbPath);
    RegistryStore::setValue(u"Software/Kalvoro/Tessarin"_s, u"LastWorkingDir"_s,
                            QFileInfo(s.sample.yearDbPath).absolutePath());
    RegistryStore::sync();
    AnsweringLogin login;
    ScopedDataHost host(&login);
    StartupOptions options;
    options.lockFile = s.dir.filePath(u"tessarin.lock"_s);
    options.appPath = s.appDir;
    options.systemLocale = [] { return QLocale::c(); };
    options.showSplash = false;
    std::unique_ptr<QWidget> stand;
    if (!realMainWindow)
        options.loadMainWindow = [&stand] {
            stand = std::make_unique<QWidget>();
            return stand.get();
        };

    const bool withExam = tables == WorkingTables::Exam;
    double peak = 0;
    double rise = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (tables == WorkingTables::NotCreated && !s.restoreWritten()) {
            state.SkipWithError("the written sample school could not be put back");
            break;
        }
        const benchsupport::StepMemory memory;   // the peak restarts from here
        const double before = benchsupport::StatusMiB("VmRSS");
        state.ResumeTiming();

        if (RunStartup(options) != StartupResult::Running || ExamDataStatus != (withExam ? 1 : 0)) {
            state.SkipWithError("start-up did not reach the working tables it was to find");
            break;
        }
        state.PauseTiming();
        const double high = benchsupport::StatusMiB("VmHWM");
        peak = std::max(peak, high);
        rise = std::max(rise, high - before);
        delete frmSeas::instance();
        stand.reset();
        Forms::deleteUnloaded();
        ReleaseStartupLock();
        School::closeAll();
        state.ResumeTiming();
    }
    state.counters["peak_mib"] = peak;
    state.counters["step_mib"] = rise;
}

void StartupToLogin(benchmark::State& state)
{
    runStartup(state, true);
}

void StartupChainOnly(benchmark::State& state)
{
    runStartup(state, false);
}

void BetweenExams(benchmark::State& state)
{
    runStartup(state, true, WorkingTables::NoExam);
}

void FirstOpening(benchmark::State& state)
{
    runStartup(state, true, WorkingTables::NotCreated);
}

BENCHMARK(StartupToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupChainOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BetweenExams)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstOpening)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
