// Writing a sample school of 20,000 pupils (both files, grade book included).
#include "sample-school/SampleSchool.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each iteration writes the whole school again into one temporary directory; the first argument is
// the pupil count, the second the charset.
void WriteSampleSchool(benchmark::State& state)
{
    QTemporaryDir dir;
    SampleSchoolOptions options;
    options.dir = dir.path();
    options.pupils = int(state.range(0));
    options.charset = int(state.range(1));
    // Every iteration after the first finds the previous iteration's files in the same directory.
    options.overwrite = true;
    for (auto _ : state) {
        const SampleSchoolResult result = writeSampleSchool(options);
        if (!result.ok) {
            state.SkipWithError(result.error.toUtf8().constData());
            break;
        }
        state.counters["marks"] = result.marks;
    }
    // The counter is multiplied by the iterations and divided by the time: 20,000 pupils, 3
    // iterations in 6 s give 10,000 pupils/s.
    state.counters["pupils/s"] = benchmark::Counter(double(options.pupils), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Each charset runs exactly three iterations.
BENCHMARK(WriteSampleSchool)
    ->ArgNames({"pupils", "charset"})
    ->Args({20000, 3})
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
