#pragma once

#include "editor/transfer/TransferJob.h"

#include <QObject>

class QWidget;

namespace selvaro {

// The safety net's long work (undo and redo, a restore, the check of the
// catalog before it) off the window's thread, each a TransferJob with its
// progress and cancel. The window stays usable meanwhile; Busy tells that
// no other change of the catalog may start under it.
class SafetyJobs final : public QObject
{
    Q_OBJECT
public:
    explicit SafetyJobs(QWidget* window);

    // True from Start until its `finished` has returned without starting
    // another job, so a job that leads to the next keeps it busy throughout.
    bool Busy() const { return m_jobs > 0; }

    void Start(const QString& title, TransferJob::Work work, TransferJob::Finished finished);

signals:
    void BusyChanged(bool busy);

private:
    QWidget* m_window;
    int m_jobs = 0;
};

} // namespace selvaro
