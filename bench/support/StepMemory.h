#pragma once
// The memory a benchmark step takes: the heap freed so far is given back to
// the system, the process's peak resident size is reset before the step
// (Linux, /proc/self/clear_refs) and read after it.
//
//   benchsupport::StepMemory memory;   // resets the peak
//   ... the step ...
//   memory.report(state);              // counters peak_mib and step_mib
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

namespace benchsupport {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when unknown.
inline double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;   // given in kB
    return 0;
}

class StepMemory
{
public:
    StepMemory()
    {
        malloc_trim(0);   // what earlier steps freed goes back to the system first
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak restarts from the size now
        m_before = StatusMiB("VmRSS");
    }
    // peak_mib: the peak during the step; step_mib: how far above the size
    // before the step it rose.
    void report(benchmark::State& state) const
    {
        const double peak = StatusMiB("VmHWM");
        state.counters["peak_mib"] = peak;
        state.counters["step_mib"] = peak - m_before;
    }

private:
    double m_before = 0;
};

} // namespace benchsupport
