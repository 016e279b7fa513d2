#pragma once

#include "backups/CatalogBackup.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <utility>
#include <vector>

namespace selvaro {

// The backups of a catalog as their folder lists them, shown at once; what
// is learnt of each (whether it is whole, its movies) follows, from checks
// that run one backup after another off the window's thread, newest first.
// The checks stop when the list goes: the one running is interrupted, and
// nothing it learns arrives.
class BackupList final : public QObject
{
    Q_OBJECT
public:
    BackupList(std::vector<ListedBackup> backups, std::chrono::milliseconds busyTimeout, QObject* parent = nullptr);
    ~BackupList() override;

    const std::vector<ListedBackup>& Backups() const { return m_backups; }
    // Starts the checks.
    void Start(QThreadPool& threads);
    // True from Start until every backup is checked.
    bool Checking() const { return m_checking; }

signals:
    // What was learnt of the backup at `row` is now in Backups().
    void Checked(int row);
    void AllChecked();

private:
    using Learnt = std::pair<int, ListedBackup>;
    void Arrived(int index);

    std::vector<ListedBackup> m_backups;
    std::chrono::milliseconds m_busyTimeout;
    QFutureWatcher<Learnt> m_watcher;
    bool m_checking = false;
};

} // namespace selvaro
