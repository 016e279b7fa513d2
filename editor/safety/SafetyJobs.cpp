#include "editor/safety/SafetyJobs.h"

#include <QWidget>

namespace selvaro {

namespace {
// Most undos and checks end sooner: no dialog flashes up and takes the focus.
constexpr std::chrono::milliseconds ShowProgressAfter{400};
}

SafetyJobs::SafetyJobs(QWidget* window) : QObject(window), m_window(window) {}

void SafetyJobs::Start(const QString& title, TransferJob::Work work, TransferJob::Finished finished)
{
    if (m_jobs++ == 0)
        emit BusyChanged(true);
    TransferJob::Start(m_window, title, std::move(work),
                       [this, finished = std::move(finished)](const Result<QString>& result) {
                           finished(result);
                           if (--m_jobs == 0)
                               emit BusyChanged(false);
                       },
                       ShowProgressAfter);
}

} // namespace selvaro
