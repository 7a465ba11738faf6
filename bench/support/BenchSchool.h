#pragma once
// The sample school of a benchmark, opened as the working data, and the
// main of the benchmarks that run with the widgets.
#include "BenchExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/settings/RegistryStore.h"
#include "sample-school/SampleSchool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace benchsupport {

using namespace Qt::StringLiterals;

// The program folder <dir>/app holding a writable copy of the built
// System.brx (SystemConnection opened on it) and AppPath naming it; the
// settings store in <dir>/registry.ini. Returns the program folder, empty
// when System.brx could not be copied.
inline QString MakeProgramFolder(const QString& dir, const char* builtSystemDb)
{
    const QString app = dir + u"/app"_s;
    QDir().mkpath(app);
    AppPath = app;
    RegistryStore::setLocation(dir + u"/registry.ini"_s);
    const QString system = app + u"/System.brx"_s;
    if (!QFile::copy(QString::fromUtf8(builtSystemDb), system))
        return {};
    QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner);
    SystemConnection = db::Connection::open(system);
    return app;
}

// Writes the sample school and opens it as the working data: DataDir, the
// paths, CurrentSchoolYear and DataCharset set, SchoolConnection and
// YearConnection open, the exam tables prepared (and emptied when
// `clearExamTables`). Returns an empty text, or what failed.
inline QString OpenBenchSchool(const SampleSchoolOptions& options, bool clearExamTables)
{
    const SampleSchoolResult school = writeSampleSchool(options);
    if (!school.ok)
        return school.error.isEmpty() ? u"sample school"_s : school.error;
    DataDir = options.dir;
    SchoolDbPath = school.schoolDbPath;
    YearDbPath = school.yearDbPath;
    CurrentSchoolYear = school.schoolYear;
    DataCharset = options.charset;
    SchoolConnection = db::Connection::open(SchoolDbPath);
    YearConnection = db::Connection::open(YearDbPath);
    if (PrepareExamTables(YearConnection) != ExamTablesStatus::Ready
        || (clearExamTables && !ClearExamTables(YearConnection)))
        return u"exam tables"_s;
    return {};
}

// The program folder in `dir` (System.brx copied from `builtSystemDb`) and a sample school of `candidates` pupils,
// opened as the working data, whose exam holds them all as candidates at
// `stage` (FillBenchExam). Messages that would wait for an answer are printed
// instead, while `messages` lives. False when a step failed.
inline bool OpenBenchExam(const QTemporaryDir& dir, std::unique_ptr<ScriptedMessageScope>& messages, int stage,
                          int candidates, const char* builtSystemDb)
{
    messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    if (MakeProgramFolder(dir.path(), builtSystemDb).isEmpty())
        return false;
    SampleSchoolOptions options;
    options.dir = dir.filePath(u"data"_s);
    options.pupils = candidates;
    options.overwrite = true;
    if (!OpenBenchSchool(options, false).isEmpty())
        return false;
    FillBenchExam(YearConnection, stage, candidates);
    return true;
}

// Runs the benchmarks in an application with widgets (offscreen unless told
// otherwise) and closes every connection afterwards.
inline int RunWidgetBenchmarks(int argc, char** argv)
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

} // namespace benchsupport
