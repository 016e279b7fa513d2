#include "editor/transfer/TransferJob.h"

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace selvaro {

namespace {
std::atomic_int running = 0;
}

bool TransferJob::Running()
{
    return running.load() > 0;
}

TransferJob::TransferJob(QWidget* window, const QString& title, Finished finished, std::chrono::milliseconds showAfter)
    : QObject(window), m_dialog(new QProgressDialog(title, QStringLiteral("取消"), 0, 0, window)),
      m_finished(std::move(finished))
{
    m_dialog->setWindowTitle(QStringLiteral("Selvaro"));
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setMinimumDuration(int(showAfter.count()));
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &TransferJob::Cancel);
    if (showAfter.count() > 0)
        QTimer::singleShot(showAfter, m_dialog, &QWidget::show);
    else
        m_dialog->show();
}

void TransferJob::Progress(qint64 done, qint64 total)
{
    if (!m_dialog)
        return;
    // The bar counts in thousands so that large files stay within int.
    const auto scale = [](qint64 n) { return int(std::min<qint64>(n / 1000, INT_MAX)); };
    m_dialog->setMaximum(total > 0 ? std::max(1, scale(total)) : 0);
    m_dialog->setValue(total > 0 ? std::min(scale(done), m_dialog->maximum()) : 0);
}

TransferJob* TransferJob::Start(QWidget* window, const QString& title, Work work, Finished finished,
                                std::chrono::milliseconds showAfter)
{
    auto* job = new TransferJob(window, title, std::move(finished), showAfter);
    ++running;
    using Outcome = std::optional<Result<QString>>; // QFuture wants a default value
    auto* watcher = new QFutureWatcher<Outcome>(job);
    connect(watcher, &QFutureWatcher<Outcome>::finished, job, [job, watcher] {
        --running;
        if (job->m_dialog)
            job->m_dialog->deleteLater();
        const Outcome outcome = watcher->result();
        job->m_finished(*outcome);
        job->deleteLater();
    });
    TransferControl control;
    control.cancel = &job->m_cancel;
    // Progress comes from the pool thread and is shown on the window's. The
    // job outlives the work, so the pointer stays good while it reports.
    control.progress = [job](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(job, [job, done, total] { job->Progress(done, total); }, Qt::QueuedConnection);
    };
    watcher->setFuture(QtConcurrent::run([work = std::move(work), control]() { return Outcome(work(control)); }));
    return job;
}

} // namespace selvaro
