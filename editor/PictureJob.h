#pragma once

#include "common/Result.h"
#include "toolkit/PictureLoader.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace selvaro {

// Loads one picture at a time on the window's threads for file reads, so a slow file (a large
// picture, a share that answers slowly) never stops the window. The result is
// handed over on the thread that owns this object. When the object goes
// while a load still runs, that load finishes unseen: it holds its own share
// of the loader.
class PictureJob final : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Result<QImage>&)>;

    PictureJob(QThreadPool& threads, QObject* parent = nullptr);

    bool Running() const { return m_running; }
    // Starts a load unless one is running (then returns false); `done` runs
    // once it has ended.
    bool Start(std::shared_ptr<PictureLoader> loader, const QString& path, const QSize& fitInto, Done done);

signals:
    void Finished();

private:
    QFutureWatcher<Result<QImage>> m_watcher;
    QThreadPool& m_threads;
    Done m_done;
    bool m_running = false;
};

} // namespace selvaro
