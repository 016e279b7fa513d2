#include "editor/transfer/TransferJob.h"

#include "longwork/OutOfMemory.h"
#include "longwork/SettledCalls.h"
#include "longwork/WorkGate.h"

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <optional>

namespace selvaro {

namespace {
// How often the dialog shows how far the work is.
constexpr int ProgressEveryMs = 100;
} // namespace

TransferJob::TransferJob(WorkGate& gate, QWidget* window, const QString& title, Finished finished,
                         std::chrono::milliseconds showAfter)
    : QObject(window), m_gate(&gate), m_dialog(new QProgressDialog(title, QStringLiteral("取消"), 0, 0, window)),
      m_finished(std::move(finished))
{
    m_dialog->setWindowTitle(QStringLiteral("Selvaro"));
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &TransferJob::Cancel);
    if (showAfter.count() > 0)
        QTimer::singleShot(showAfter, m_dialog, &QWidget::show);
    else
        m_dialog->show();
    m_progressTimer.setInterval(ProgressEveryMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &TransferJob::ShowProgress);
    m_progressTimer.start();
}

void TransferJob::Cancel()
{
    m_shared->cancel = true;
}

void TransferJob::ShowProgress()
{
    if (!m_dialog)
        return;
    const qint64 done = m_shared->done.load();
    const qint64 total = m_shared->total.load();
    // The bar counts in thousands so that large files stay within int.
    const auto scale = [](qint64 n) { return int(std::min<qint64>(n / 1000, INT_MAX)); };
    m_dialog->setMaximum(total > 0 ? std::max(1, scale(total)) : 0);
    m_dialog->setValue(total > 0 ? std::min(scale(done), m_dialog->maximum()) : 0);
}

TransferJob* TransferJob::Start(WorkGate& gate, QWidget* window, const QString& title, Work work, Finished finished,
                                std::chrono::milliseconds showAfter)
{
    if (gate.Busy())
        return nullptr;
    auto* job = new TransferJob(gate, window, title, std::move(finished), showAfter);
    gate.Take(title, [job = QPointer<TransferJob>(job)] {
        if (job)
            job->Cancel();
    });
    using Outcome = std::optional<Result<QString>>; // QFuture wants a default value
    auto* watcher = new QFutureWatcher<Outcome>(job);
    connect(watcher, &QFutureWatcher<Outcome>::finished, job, [job, watcher] {
        job->m_progressTimer.stop();
        if (job->m_dialog)
            job->m_dialog->deleteLater();
        const Result<QString> result = *watcher->result();
        const bool closing = job->m_gate && job->m_gate->Closing();
        // Given back first: what the job does next (a scan's additions) may
        // be a job of its own.
        if (job->m_gate)
            job->m_gate->Release();
        if (closing) {
            job->deleteLater();
            return;
        }
        // Never inside a refresh's wait: the finish opens the catalog anew.
        settled::Call(job, [job, result] {
            job->m_finished(result);
            job->deleteLater();
        });
    });
    TransferControl control;
    control.cancel = &job->m_shared->cancel;
    control.progress = [shared = job->m_shared](qint64 done, qint64 total) {
        shared->done = done;
        shared->total = total;
    };
    // The work holds its own share of what the control points to.
    watcher->setFuture(QtConcurrent::run(&gate.Jobs(), [work = std::move(work), control, shared = job->m_shared]() {
        return Outcome(RunCatchingOutOfMemory<Result<QString>>([&] { return work(control); }));
    }));
    return job;
}

} // namespace selvaro
