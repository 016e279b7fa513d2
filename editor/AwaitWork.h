#pragma once

#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>

namespace selvaro {

// How long work may hold up the window before it waits for it answering.
inline constexpr int AwaitWorkQuietMs = 30;

// Runs `work` on `pool` and returns its result, as if it had run in place:
// the procedures that call it go on in their order. Work done within a moment
// is simply waited for. Beyond that the window keeps answering while it
// waits: its event loop runs (it paints, its timers fire) but takes none of
// the operator's input until the work is done, and `status` (when given)
// says what the window is doing meanwhile.
template <typename T>
T AwaitWork(QThreadPool& pool, QLabel* status, const QString& doing, std::function<T()> work)
{
    const auto done = std::make_shared<QSemaphore>();
    QFuture<T> future = QtConcurrent::run(&pool, [work = std::move(work), done] {
        T result = work();
        done->release();
        return result;
    });
    if (!done->tryAcquire(1, AwaitWorkQuietMs)) {
        const QPointer<QLabel> shown(status);
        const QString before = shown ? shown->text() : QString();
        if (shown)
            shown->setText(doing);
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A loop ended by the program's quitting returns early.
        future.waitForFinished();
        if (shown && shown->text() == doing)
            shown->setText(before);
    }
    return future.takeResult();
}

} // namespace selvaro
