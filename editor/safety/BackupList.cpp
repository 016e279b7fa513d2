#include "editor/safety/BackupList.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace selvaro {

BackupList::BackupList(std::vector<ListedBackup> backups, std::chrono::milliseconds busyTimeout, QObject* parent)
    : QObject(parent), m_backups(std::move(backups)), m_busyTimeout(busyTimeout)
{
    connect(&m_watcher, &QFutureWatcher<Learnt>::resultReadyAt, this, &BackupList::Arrived);
    connect(&m_watcher, &QFutureWatcher<Learnt>::finished, this, [this] {
        m_checking = false;
        emit AllChecked();
    });
}

BackupList::~BackupList()
{
    // Not waited for: a check held up by a lock or a slow share must not
    // hold up the window; the cancelled work only reads, and keeps its own
    // copies of what it reads.
    m_watcher.disconnect(this);
    m_watcher.cancel();
}

void BackupList::Start(QThreadPool& threads)
{
    if (m_backups.empty()) {
        emit AllChecked();
        return;
    }
    m_checking = true;
    m_watcher.setFuture(QtConcurrent::run(
        &threads, [](QPromise<Learnt>& promise, std::vector<ListedBackup> backups, std::chrono::milliseconds busyTimeout) {
            const auto cancelled = [&promise] { return promise.isCanceled(); };
            for (int row = 0; row < int(backups.size()) && !cancelled(); ++row) {
                ListedBackup backup = backups[std::size_t(row)];
                CheckBackup(backup, busyTimeout, cancelled);
                if (!cancelled())
                    promise.addResult(Learnt{row, std::move(backup)});
            }
        },
        m_backups, m_busyTimeout));
}

void BackupList::Arrived(int index)
{
    Learnt learnt = m_watcher.resultAt(index);
    if (learnt.first < 0 || learnt.first >= int(m_backups.size()))
        return;
    m_backups[std::size_t(learnt.first)] = std::move(learnt.second);
    emit Checked(learnt.first);
}

} // namespace selvaro
