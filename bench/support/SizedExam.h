#pragma once
// The school of the benchmarks that take the exam's size as their argument
// (the archive and lock benchmarks): as many pupils as the largest exam has
// candidates, opened once as the working data, the exam of the size asked
// made in it with a copy of its archive, and the main that runs each
// benchmark at every size.
#include "BenchSchool.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"

#include <QFileInfo>

#include <functional>
#include <vector>

namespace benchsupport {

struct SizedExamSchool
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString archive;    // where the program's backup writes
    qint64 rows = 0;    // of the exam's archived tables
    int candidates = 0; // of the exam made last; 0 while none is whole
    bool ok = false;
};

inline SizedExamSchool& SizedSchool()
{
    static SizedExamSchool s;
    return s;
}

inline qint64 RowsOfArchivedTables()
{
    qint64 rows = 0;
    for (const QString& table : ArchivedExamTables())
        rows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    return rows;
}

// The school made and opened once, the archive folder ready.
inline bool OpenSizedExamSchool(const char* builtSystemDb)
{
    SizedExamSchool& s = SizedSchool();
    if (s.ok)
        return true;
    if (!OpenPrintingBenchSchool(s.dir, s.messages, LargeExam, builtSystemDb))
        return false;
    s.archive = ExamArchivePath(u"KT01"_s);
    QDir().mkpath(QFileInfo(s.archive).absolutePath());
    s.ok = true;
    return true;
}

// The working exam loaded as the program loads it.
inline void LoadBenchExamState()
{
    CurrentExam = ExamInfo();
    LoadCurrentExamInfo(YearConnection);
    ExamDataStatus = 1;
}

// The working tables emptied and filled with an exam of `candidates` at
// `stage`, its archive written to `copy` (to put it back from). False when
// a step failed; the school then holds no whole exam.
inline bool MakeSizedExam(int candidates, int stage, const QString& copy, bool loaded)
{
    SizedExamSchool& s = SizedSchool();
    s.candidates = 0;
    EmptyBenchExam(YearConnection);
    FillBenchExam(YearConnection, stage, candidates);
    if (YearConnection.scalar(u"SELECT count(*) FROM exmDiem"_s).toLongLong() != 9LL * candidates)
        return false;
    if (loaded)
        LoadBenchExamState();
    s.rows = RowsOfArchivedTables();
    QFile::remove(copy);
    if (!BackupExamData(YearConnection, copy))
        return false;
    s.candidates = candidates;
    return true;
}

// One benchmark at the size of its argument: `useExam(size)` makes the exam
// ready, then each iteration runs `before` untimed and `work` timed; either
// failing stops the benchmark with what failed. The exam's rows are its
// counter.
inline void RunSized(benchmark::State& state, bool (*useExam)(int), const std::function<bool()>& before,
                     const std::function<bool()>& work, const char* workFailed)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = before();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the exam could not be made ready");
            break;
        }
        if (!work()) {
            state.SkipWithError(workFailed);
            break;
        }
    }
    state.counters["rows"] = double(SizedSchool().rows);
}

struct SizedBenchmark
{
    const char* name;
    void (*run)(benchmark::State&);
};

// Size by size, each floor beside the program's path (so that the exam is
// made once for each size), in an application with widgets; closes every
// connection afterwards.
inline int RunAtEverySize(int argc, char** argv, const std::vector<SizedBenchmark>& benchmarks, double minTime)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int candidates : {SmallExam, MediumExam, LargeExam}) {
        for (const SizedBenchmark& b : benchmarks) {
            benchmark::RegisterBenchmark(b.name, b.run)
                ->ArgName("candidates")
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(minTime);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SizedSchool().messages.reset();
    CloseAllConnections();
    return 0;
}

} // namespace benchsupport
