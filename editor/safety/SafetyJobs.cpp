#include "editor/safety/SafetyJobs.h"

#include <QWidget>

namespace selvaro {

namespace {
// Most undos and checks end sooner: no dialog flashes up and takes the focus.
constexpr std::chrono::milliseconds ShowProgressAfter{400};
}

SafetyJobs::SafetyJobs(QWidget* window, WorkGate& gate) : QObject(window), m_window(window), m_gate(gate) {}

void SafetyJobs::Start(const QString& title, TransferJob::Work work, TransferJob::Finished finished)
{
    if (m_jobs++ == 0)
        emit BusyChanged(true);
    const TransferJob* started = TransferJob::Start(
        m_gate, m_window, title, std::move(work),
        [this, finished = std::move(finished)](const Result<QString>& result) {
            finished(result);
            if (--m_jobs == 0)
                emit BusyChanged(false);
        },
        ShowProgressAfter);
    // Refused by the gate (its caller asked first): nothing runs.
    if (!started && --m_jobs == 0)
        emit BusyChanged(false);
}

} // namespace selvaro
