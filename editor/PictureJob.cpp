/*
 * Runs one picture load at a time on the given thread pool and hands its result back through a
 * watcher on this object's thread, first to the caller's callback and then as Finished.
 */
#include "editor/PictureJob.h"

#include <QtConcurrent/QtConcurrentRun>

namespace selvaro {

PictureJob::PictureJob(QThreadPool& threads, QObject* parent) : QObject(parent), m_threads(threads)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        m_running = false;
        // The callback is taken out, and m_running is cleared, before it runs, so the callback may
        // start the next load without its own callback being overwritten.
        const Done done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(m_watcher.result());
        emit Finished();
    });
}

bool PictureJob::Start(std::shared_ptr<PictureLoader> loader, const QString& path, const QSize& fitInto, Done done)
{
    if (m_running)
        return false;
    m_running = true;
    m_done = std::move(done);
    m_watcher.setFuture(QtConcurrent::run(&m_threads, [loader = std::move(loader), path, fitInto] {
        return loader->LoadPicture(path, fitInto);
    }));
    return true;
}

} // namespace selvaro
