#pragma once
// What the benches that time the program and its floor in turn share: the
// process's CPU time and the median of the runs.
#include <algorithm>
#include <ctime>
#include <vector>

namespace benchsupport {

inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace benchsupport
