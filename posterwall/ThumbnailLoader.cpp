#include "posterwall/ThumbnailLoader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace selvaro {

namespace {
// Threads added beside the ones held by silent reads, at most: a share that
// stops answering holds one thread per picture asked for meanwhile.
constexpr int MaxStandIns = 8;
} // namespace

struct ThumbnailLoader::Shared
{
    struct Running
    {
        Request request;
        std::chrono::steady_clock::time_point since;
        bool reported = false; // reported Silent
    };

    Maker maker;
    int threads = 0;         // threads meant to read
    int started = 0;         // threads alive
    int stuck = 0;           // reads reported Silent and still running
    ThumbnailLoader* owner = nullptr; // null once the loader is gone
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> waiting;
    std::vector<Running> running;

    void StartThreads(std::shared_ptr<Shared> self)
    {
        // The target is threads plus stuck reads, capped at MaxStandIns: with threads 2 and 3
        // reads reported Silent, 5 threads are wanted; with 20 stuck, 10. Callers hold mutex.
        while (started < threads + std::min(stuck, MaxStandIns)) {
            ++started;
            // The thread keeps its own shared_ptr, so Shared outlives the loader until the last
            // thread returns; being detached, nothing waits for it.
            std::thread([self] { self->Work(); }).detach();
        }
    }

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // A thread above the target, for instance after stuck drops when a silent read ends,
            // wakes with nothing waiting and leaves; started drops under the lock so StartThreads
            // counts it right.
            wake.wait(lock, [this] { return !owner || !waiting.empty() || started > threads + std::min(stuck, MaxStandIns); });
            if (!owner || waiting.empty()) {
                --started;
                return;
            }
            const Request request = waiting.front();
            waiting.pop_front();
            // Listed before unlocking so that Want does not queue the same request again and
            // CheckTimes can age it.
            running.push_back({request, std::chrono::steady_clock::now(), false});
            lock.unlock();
            Result<QImage> made = maker(request.path, request.size);
            lock.lock();
            // Found again by value because the vector may have changed while the maker ran; a
            // reported entry gives back its stuck count, which lowers the thread target.
            const auto at = std::find_if(running.begin(), running.end(),
                                         [&](const Running& r) { return r.request == request; });
            if (at != running.end()) {
                if (at->reported)
                    --stuck;
                running.erase(at);
            }
            if (owner) {
                // Posted under the lock: the loader cannot go meanwhile,
                // and once it has gone the posted call is dropped with it.
                QMetaObject::invokeMethod(owner, [owner = owner, request, made = std::move(made)] {
                    if (made.ok())
                        emit owner->Loaded(request.path, request.size, made.value());
                    else
                        emit owner->Failed(request.path, request.size, made.failure());
                }, Qt::QueuedConnection);
            }
        }
    }
};

ThumbnailLoader::ThumbnailLoader(Maker maker, int threads, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->maker = std::move(maker);
    m_shared->threads = std::max(1, threads);
    m_shared->owner = this;
    m_watch.setInterval(100);
    connect(&m_watch, &QTimer::timeout, this, &ThumbnailLoader::CheckTimes);
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->waiting.clear();
    }
    m_shared->wake.notify_all();
}

void ThumbnailLoader::Want(std::vector<Request> requests)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        // Earlier requests not named again are dropped; requests already running are skipped here
        // and finish anyway.
        m_shared->waiting.clear();
        for (Request& request : requests) {
            const auto same = [&](const Shared::Running& r) { return r.request == request; };
            if (std::none_of(m_shared->running.begin(), m_shared->running.end(), same))
                m_shared->waiting.push_back(std::move(request));
        }
        m_shared->StartThreads(m_shared);
        if (!m_shared->waiting.empty() || !m_shared->running.empty())
            m_watch.start();
    }
    m_shared->wake.notify_all();
}

int ThumbnailLoader::Busy() const
{
    const std::lock_guard lock(m_shared->mutex);
    return int(m_shared->waiting.size() + m_shared->running.size());
}

void ThumbnailLoader::CheckTimes()
{
    std::vector<Request> silent;
    {
        const std::lock_guard lock(m_shared->mutex);
        const auto now = std::chrono::steady_clock::now();
        for (Shared::Running& running : m_shared->running) {
            if (!running.reported && now - running.since >= m_timeLimit) {
                running.reported = true;
                ++m_shared->stuck;
                silent.push_back(running.request);
            }
        }
        if (!silent.empty())
            m_shared->StartThreads(m_shared);
        if (m_shared->waiting.empty() && m_shared->running.empty())
            m_watch.stop();
    }
    m_shared->wake.notify_all();
    // Emitted after the lock is released, so a slot may call Want or Busy without blocking on the
    // mutex.
    for (const Request& request : silent)
        emit Silent(request.path, request.size);
}

} // namespace selvaro
