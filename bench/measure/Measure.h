#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

namespace selvaro::bench {

// The middle value; the mean of the two middle values of an even count.
double Median(std::vector<double> samples);

// Milliseconds taken by one call of `work`.
double Milliseconds(const std::function<void()>& work);

// Milliseconds of one call of `work`: on the wall clock, and of this
// thread's processor time. On a loaded machine the wall clock also counts
// the time other programs had the processor; the thread's time does not.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};
Timing Timed(const std::function<void()>& work);

// The machine's load averages (1, 5 and 15 minutes) as /proc/loadavg gives
// them; empty when unreadable.
QByteArray LoadAverage();

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when unreadable.
long StatusKilobytes(const char* field);

// Returns freed heap memory to the system and lowers the process's peak
// resident size (VmHWM) to what it then holds, so a following read of VmHWM
// shows the peak of what ran in between. False where
// the kernel does not allow it; VmHWM then stays the peak since start.
bool ResetPeakMemory();

} // namespace selvaro::bench

namespace selvaro::bench {

// Processor time of the whole process so far, every thread counted (user
// and system), in milliseconds.
double ProcessCpuMilliseconds();

// SELVARO_BENCH_MARKS=1: writes `what` to standard error with the time on the
// monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps its samples, so
// that a profile can be cut to one step (`perf report --time FROM,TO`).
void MarkTime(const char* what);

} // namespace selvaro::bench
