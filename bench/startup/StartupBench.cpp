// Start-up up to the login on a school of 3,000 pupils: the checks,
// System.brx, the main window, the settings store, the school and school-year
// databases, the exam tables and the working exam, with a login that answers
// at once. The splash does not wait. StartupToLogin: the working tables hold
// an exam with every pupil registered, and it includes the main window;
// StartupChainOnly stands a bare widget in for the window. BetweenExams: the
// same school with no exam in its working tables, which each start empties
// and fills with the school's operators again, with the main window.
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
#include <QFileInfo>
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
    bool withExam = true;
    bool ok = false;

    explicit School(bool examLoaded)
        : withExam(examLoaded)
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
        if (!withExam) {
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

    static void closeAll()
    {
        YearConnection.close();
        SchoolConnection.close();
        SystemConnection.close();
        ExamDataStatus = 0;
        CurrentExam = ExamInfo();
    }
};

School& school(bool withExam)
{
    if (withExam) {
        static School s(true);
        return s;
    }
    static School s(false);
    return s;
}

void runStartup(benchmark::State& state, bool realMainWindow, bool withExam = true)
{
    School& s = school(withExam);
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

    for (auto _ : state) {
        if (RunStartup(options) != StartupResult::Running || ExamDataStatus != (withExam ? 1 : 0)) {
            state.SkipWithError("start-up did not reach the working tables it was to find");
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

void BetweenExams(benchmark::State& state)
{
    runStartup(state, true, false);
}

BENCHMARK(StartupToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupChainOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BetweenExams)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
