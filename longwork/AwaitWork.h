#pragma once

#include "common/Result.h"
#include "longwork/OutOfMemory.h"
#include "longwork/SettledCalls.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>

namespace selvaro {

// How long work may hold up the window before it waits for it answering.
inline constexpr int AwaitWorkQuietMs = 30;
// How often the status line asks work that tells its progress how far it is.
inline constexpr int AwaitWorkStatusEveryMs = 100;

// Runs `work` on `pool` and returns its result, as if it had run in place:
// the procedures that call it go on in their order. Work done within a moment
// is simply waited for. Beyond that the window keeps answering while it
// waits: its event loop runs (it paints, its timers fire) but takes none of
// the operator's input until the work is done, and `status` (when given)
// says what the window is doing meanwhile, asking `doing` again every moment.
// Calls that would replace what the caller uses wait for the end of the wait
// (SettledCalls.h). Work that runs out of memory returns the failure that
// says so, when it returns a Result.
template <typename T>
T AwaitWork(QThreadPool& pool, QLabel* status, const std::function<QString()>& doing, std::function<T()> work)
{
    const auto done = std::make_shared<QSemaphore>();
    QFuture<T> future = QtConcurrent::run(&pool, [work = std::move(work), done] {
        struct Release
        {
            QSemaphore& semaphore;
            ~Release() { semaphore.release(); }
        } release{*done};
        return RunCatchingOutOfMemory<T>(work);
    });
    if (!done->tryAcquire(1, AwaitWorkQuietMs)) {
        const settled::Wait waiting;
        const QPointer<QLabel> shown(status);
        const QString before = shown ? shown->text() : QString();
        QString said = doing();
        if (shown)
            shown->setText(said);
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer asking;
        asking.setInterval(AwaitWorkStatusEveryMs);
        QObject::connect(&asking, &QTimer::timeout, &loop, [&] {
            // Only while the line still says what the work said last.
            if (QString now = doing(); shown && shown->text() == said && now != said) {
                said = std::move(now);
                shown->setText(said);
            }
        });
        asking.start();
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A loop ended by the program's quitting returns early.
        future.waitForFinished();
        if (shown && shown->text() == said)
            shown->setText(before);
    }
    return future.takeResult();
}

template <typename T>
T AwaitWork(QThreadPool& pool, QLabel* status, const QString& doing, std::function<T()> work)
{
    return AwaitWork<T>(pool, status, std::function<QString()>([doing] { return doing; }), std::move(work));
}

} // namespace selvaro
