/*
 * Measures how long the thread's event loop went unanswered. Start records the current time and
 * starts a 2 ms precise timer, and each Tick keeps the longest interval since the previous tick.
 * Longest also counts the time since the last tick, so a gap that is still open when it is read is
 * seen.
 */
#include "bench/measure/LoopGaps.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace selvaro::bench {

LoopGaps::LoopGaps(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, &LoopGaps::Tick);
    m_clock.start();
    // The variable is in milliseconds and is stored in nanoseconds: 5 gives 5000000; unset or 0
    // turns tracing off.
    m_traceFrom = qEnvironmentVariableIntValue("SELVARO_BENCH_TRACE_GAPS") * qint64(1000000);
}

void LoopGaps::Start()
{
    m_lastTick = m_clock.nsecsElapsed();
    m_longest = 0;
    m_timer.start();
}

double LoopGaps::Longest() const
{
    return double(std::max(m_longest, m_clock.nsecsElapsed() - m_lastTick)) / 1e6;
}

void LoopGaps::Tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    if (m_traceFrom > 0 && now - m_lastTick >= m_traceFrom) {
        // On the monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps
        // its samples: what ran on the thread meanwhile can be looked up.
        timespec clock{};
        clock_gettime(CLOCK_MONOTONIC, &clock);
        const double end = double(clock.tv_sec) + double(clock.tv_nsec) / 1e9;
        std::fprintf(stderr, "gap %.1f ms, monotonic %.6f to %.6f\n", double(now - m_lastTick) / 1e6,
                     end - double(now - m_lastTick) / 1e9, end);
    }
    m_longest = std::max(m_longest, now - m_lastTick);
    m_lastTick = now;
}

} // namespace selvaro::bench
