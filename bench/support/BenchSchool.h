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
#include <functional>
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
    if (!OpenJetConnection(system, SystemConnection))
        return {};
    return app;
}

// Writes the sample school and opens it as the working data: DataDir, the
// paths, CurrentSchoolYear and DataCharset set, SchoolConnection and
// YearConnection open, the exam tables prepared (and emptied when
// `clearExamTables`) and the pupil list indexed by class, as the program's
// opening leaves them. Returns an empty text, or what failed.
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
    // Opened as the program opens them.
    if (!OpenJetConnection(SchoolDbPath, SchoolConnection) || !OpenJetConnection(YearDbPath, YearConnection))
        return u"school files"_s;
    if (PrepareExamTables(YearConnection) != ExamTablesStatus::Ready
        || (clearExamTables && !ClearExamTables(YearConnection)))
        return u"exam tables"_s;
    if (!AddPupilClassIndex(YearConnection))
        return u"pupil class index"_s;
    return {};
}

// The program folder in `dir` (System.brx copied from `builtSystemDb`) and a
// sample school of `pupils` pupils there, opened as the working data (its
// exam tables emptied when `clearExamTables`). Messages that would wait for an
// answer are printed instead, while `messages` lives. False when a step failed.
inline bool OpenPrintingBenchSchool(const QTemporaryDir& dir, std::unique_ptr<ScriptedMessageScope>& messages,
                                    int pupils, const char* builtSystemDb, bool clearExamTables = false)
{
    messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    if (MakeProgramFolder(dir.path(), builtSystemDb).isEmpty())
        return false;
    SampleSchoolOptions options;
    options.dir = dir.filePath(u"data"_s);
    options.pupils = pupils;
    options.overwrite = true;
    return OpenBenchSchool(options, clearExamTables).isEmpty();
}

// The program folder in `dir` (System.brx copied from `builtSystemDb`) and a sample school of `candidates` pupils,
// opened as the working data, whose exam holds them all as candidates at
// `stage` (FillBenchExam). Messages that would wait for an answer are printed
// instead, while `messages` lives. False when a step failed.
inline bool OpenBenchExam(const QTemporaryDir& dir, std::unique_ptr<ScriptedMessageScope>& messages, int stage,
                          int candidates, const char* builtSystemDb)
{
    if (!OpenPrintingBenchSchool(dir, messages, candidates, builtSystemDb))
        return false;
    FillBenchExam(YearConnection, stage, candidates);
    return true;
}

// The marked exam of a benchmark program, made once: its folder, its
// printed messages and whether it stands.
struct BenchExamOnce
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    bool ok = false;
    bool tried = false;
};

// OpenBenchExam the first time it is asked, then `then` (what the program
// adds to the exam; true when all is well); afterwards whether that went well.
inline bool OpenBenchExamOnce(BenchExamOnce& e, int stage, int candidates, const char* builtSystemDb,
                              const std::function<bool()>& then = {})
{
    if (!e.tried) {
        e.tried = true;
        e.ok = OpenBenchExam(e.dir, e.messages, stage, candidates, builtSystemDb) && (!then || then());
    }
    return e.ok;
}

// A benchmark's school whose messages are kept: the first message that
// would wait for an answer, or the step that failed, in `error`.
struct RecordingBenchSchool
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString error;
};

// The program folder in `s.dir` and a sample school of `options` (its folder
// and program path filled in here) opened as the working data, its exam
// tables emptied when `clearExamTables`. False, with `s.error` set, when a
// step failed.
inline bool OpenRecordingBenchSchool(RecordingBenchSchool& s, SampleSchoolOptions options, bool clearExamTables,
                                     const char* builtSystemDb)
{
    s.messages = std::make_unique<ScriptedMessageScope>([&s](const QString& failure) {
        if (s.error.isEmpty())
            s.error = failure;
    });
    const QString app = MakeProgramFolder(s.dir.path(), builtSystemDb);
    if (app.isEmpty()) {
        s.error = u"System.brx"_s;
        return false;
    }
    options.dir = s.dir.filePath(u"data"_s);
    options.systemPath = app;
    s.error = OpenBenchSchool(options, clearExamTables);
    return s.error.isEmpty();
}

// Runs the benchmarks in an application with widgets (offscreen unless told
// otherwise), then `atEnd` while the application still stands (to drop the
// widgets and message scopes a benchmark kept), and closes every connection.
inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& atEnd)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    CloseAllConnections();
    return 0;
}

// Runs the benchmarks in an application with widgets (offscreen unless told
// otherwise) and closes every connection afterwards.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, {});
}

} // namespace benchsupport
