#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace selvaro::bench {

// How long the event loop of the thread it lives on went without answering:
// a timer ticks every two milliseconds, and the longest time between two ticks
// (or since Start, or until Longest is read) is kept. Whatever runs on that
// thread without returning to its loop shows as a gap.
class LoopGaps final : public QObject
{
public:
    explicit LoopGaps(QObject* parent = nullptr);

    void Start();
    void Stop() { m_timer.stop(); }
    // The longest gap since Start, in milliseconds, counting the time since
    // the last tick.
    double Longest() const;

private:
    void Tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
    // SELVARO_BENCH_TRACE_GAPS=N: each gap of N ms or more is written to
    // standard error with its times, to find what ran in it.
    qint64 m_traceFrom = 0;
};

} // namespace selvaro::bench
