#include "LoopGaps.h"

#include <algorithm>

namespace selvaro::bench {

LoopGaps::LoopGaps(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, &LoopGaps::Tick);
    m_clock.start();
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
    m_longest = std::max(m_longest, now - m_lastTick);
    m_lastTick = now;
}

} // namespace selvaro::bench
