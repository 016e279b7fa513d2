#pragma once

#include "editor/transfer/TransferJob.h"

#include <QObject>

class QWidget;

namespace selvaro {
class WorkGate;
}

namespace selvaro {

// The safety net's long work (undo and redo, a restore, the check of the
// catalog before it) off the window's thread, each a TransferJob with its
// progress and cancel, each holding the window's work gate. The window stays
// usable meanwhile; Busy tells that a step (or a restore and the check before
// it) is under way.
class SafetyJobs final : public QObject
{
    Q_OBJECT
public:
    SafetyJobs(QWidget* window, WorkGate& gate);

    // True from Start until its `finished` has returned without starting
    // another job, so a job that leads to the next keeps it busy throughout.
    bool Busy() const { return m_jobs > 0; }

    void Start(const QString& title, TransferJob::Work work, TransferJob::Finished finished);

signals:
    void BusyChanged(bool busy);

private:
    QWidget* m_window;
    WorkGate& m_gate;
    int m_jobs = 0;
};

} // namespace selvaro
