// Start-up up to the login on a school of 3,000 pupils whose working tables
// hold an exam with every pupil registered: the checks, System.brx, the main
// window, the settings store, the school and school-year databases, the exam
// tables and the working exam, with a login that answers at once. The splash
// does not wait. StartupToLogin includes the main window; StartupChainOnly
// stands a bare widget in for it.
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

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class AnsweringLogin : public DataHost
{
public:
    bool showLogin() override { return true; }
};

struct School
{
    QTemporaryDir dir;
    QString appDir;
    SampleSchoolResult sample;
    bool ok = false;

    School()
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

        // The working tables with an exam of every pupil in one group.
        SchoolDbPath = sample.schoolDbPath;
        YearDbPath = sample.yearDbPath;
        CurrentSchoolYear = sample.schoolYear;
        SchoolConnection = db::Connection::open(SchoolDbPath);
        YearConnection = db::Connection::open(YearDbPath);
        if (!CreateTablesFromTemplate(ExamTables(), YearConnection, 2))
            return;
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

    static void closeAll()
    {
        YearConnection.close();
        SchoolConnection.close();
        SystemConnection.close();
        ExamDataStatus = 0;
        CurrentExam = ExamInfo();
    }
};

School& school()
{
    static School s;
    return s;
}

void runStartup(benchmark::State& state, bool realMainWindow)
{
    School& s = school();
    if (!s.ok) {
        state.SkipWithError("the sample school could not be written");
        return;
    }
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

    for (auto _ : state) {
        if (RunStartup(options) != StartupResult::Running || ExamDataStatus != 1) {
            state.SkipWithError("start-up did not reach the loaded exam");
            break;
        }
        state.PauseTiming();
        delete frmSeas::instance();
        stand.reset();
        Forms::deleteUnloaded();
        ReleaseStartupLock();
        School::closeAll();
        state.ResumeTiming();
    }
}

void StartupToLogin(benchmark::State& state)
{
    runStartup(state, true);
}

void StartupChainOnly(benchmark::State& state)
{
    runStartup(state, false);
}

BENCHMARK(StartupToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupChainOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
