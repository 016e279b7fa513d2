/*
 * Timing and memory helpers for the benches: wall and thread CPU time of a callable, medians of
 * samples, process CPU time, and figures read from /proc. ResetPeakMemory and StatusKilobytes work
 * as a pair: resetting the peak, then reading VmHWM after the work, gives the peak reached during
 * it. MarkTime writes monotonic time stamps only when SELVARO_BENCH_MARKS is set to a nonzero
 * number.
 */
#include "bench/measure/Measure.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace selvaro::bench {

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    // An odd count takes the middle value, an even count the mean of the two middle ones: {1, 3,
    // 4, 9} gives 3.5.
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

Timing Timed(const std::function<void()>& work)
{
    timespec cpuBefore{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    QElapsedTimer timer;
    timer.start();
    work();
    const double wall = double(timer.nsecsElapsed()) / 1e6;
    timespec cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    // Thread CPU time counts only the calling thread, not work handed to other threads.
    const double cpu = double(cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
    return Timing{wall, cpu};
}

QByteArray LoadAverage()
{
    QFile loads(QStringLiteral("/proc/loadavg"));
    if (!loads.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = loads.readAll().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray();
}

long StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

bool ResetPeakMemory()
{
#ifdef __GLIBC__
    // Hand freed heap pages back first: otherwise what runs next may reuse
    // them without raising the resident size, and its peak reads as nothing.
    malloc_trim(0);
#endif
    // "5" resets the peak resident size (Linux 4.0 and later).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // False when the write is refused, so that the caller can say its peaks are counted since
    // start.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
}

} // namespace selvaro::bench

#include <sys/resource.h>

namespace selvaro::bench {

double ProcessCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace selvaro::bench

namespace selvaro::bench {

void MarkTime(const char* what)
{
    // Read once, on the first call.
    static const bool marking = qEnvironmentVariableIntValue("SELVARO_BENCH_MARKS") != 0;
    if (!marking)
        return;
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    std::fprintf(stderr, "mark %s %ld.%06ld\n", what, long(clock.tv_sec), long(clock.tv_nsec / 1000));
}

} // namespace selvaro::bench
