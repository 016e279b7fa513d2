#pragma once

#include "common/Result.h"
#include "transfer/TransferControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace selvaro {

class WorkGate;

// One import, export or scan running off the window's thread, with a
// progress dialog whose cancel button stops it within a second. The window
// stays usable meanwhile. The job holds the window's work gate from its
// start to its end: no second catalog operation starts underneath it.
// `work` runs on the gate's job threads and must open its own catalog
// connection; `finished` runs on the window's thread with its result, never
// inside a wait of the window's (a refresh), and not at all when the window
// is closing: the work itself leaves the catalog whole or untouched.
class TransferJob final : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<Result<QString>(const TransferControl& control)>;
    using Finished = std::function<void(const Result<QString>& result)>;

    // Starts the job unless the gate is held (then returns nullptr and runs
    // nothing: the caller asked Busy() first); it deletes itself once
    // `finished` has run. Its progress dialog shows after `showAfter`, so
    // that work which is often quick (an undo) does not flash one and take
    // the focus.
    static TransferJob* Start(WorkGate& gate, QWidget* window, const QString& title, Work work, Finished finished,
                              std::chrono::milliseconds showAfter = std::chrono::milliseconds(0));

    void Cancel();

private:
    // What the work shares with the job: the job may be gone (the window
    // closed) while the work still runs.
    struct Shared
    {
        std::atomic_bool cancel = false;
        std::atomic<qint64> done = 0;
        std::atomic<qint64> total = 0;
    };

    TransferJob(WorkGate& gate, QWidget* window, const QString& title, Finished finished,
                std::chrono::milliseconds showAfter);
    void ShowProgress();

    QPointer<WorkGate> m_gate;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QPointer<QProgressDialog> m_dialog;
    QTimer m_progressTimer;
    Finished m_finished;
};

} // namespace selvaro
