#pragma once

#include "common/Result.h"
#include "transfer/TransferControl.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace selvaro {

// One import or export running off the window's thread, with a progress
// dialog whose cancel button stops it within a second. The window stays
// usable meanwhile. `work` runs on a pool thread and must open its own
// catalog connection; `finished` runs on the window's thread with its result.
class TransferJob final : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<Result<QString>(const TransferControl& control)>;
    using Finished = std::function<void(const Result<QString>& result)>;

    // Starts the job; it deletes itself once `finished` has run. Its
    // progress dialog shows after `showAfter`, so that work which is often
    // quick (an undo) does not flash one and take the focus.
    static TransferJob* Start(QWidget* window, const QString& title, Work work, Finished finished,
                              std::chrono::milliseconds showAfter = std::chrono::milliseconds(0));

    // True while some job is running: a second one waits its turn.
    static bool Running();

    void Cancel() { m_cancel = true; }

private:
    TransferJob(QWidget* window, const QString& title, Finished finished, std::chrono::milliseconds showAfter);
    void Progress(qint64 done, qint64 total);

    std::atomic_bool m_cancel = false;
    QPointer<QProgressDialog> m_dialog;
    Finished m_finished;
};

} // namespace selvaro
