/*
 * Runs folder listings and other reads on one detached worker thread, so a share that stops
 * answering delays the caller by at most a time limit. Run hands a callable to the worker through
 * a shared Channel guarded by a mutex and a condition variable. It then waits in short slices for
 * the answered flag, a cancel or the deadline. On a timeout or cancel, abandon sets quit and drops
 * this side's reference, so the next call starts a fresh worker while the stuck one exits once its
 * call returns. IsOnNetworkFileSystem tells from the mount table whether a folder lies on a
 * network file system.
 */
#include "scan/WatchedListing.h"

#include "paths/MountTable.h"

#include <QDir>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace selvaro {

// Held by both the owner and the worker through shared_ptr, so it lives until the last of them
// lets go; its fields are touched only under the mutex.
struct WatchedListing::Channel
{
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> request;
    bool answered = false;
    bool quit = false;
};

WatchedListing::WatchedListing(FolderLister lister, std::chrono::milliseconds timeLimit, const std::atomic_bool* cancel)
    : m_lister(std::move(lister)), m_timeLimit(timeLimit), m_cancel(cancel)
{
}

// Tells the worker to quit; a worker busy in a call finishes that call and then returns without
// touching this object.
WatchedListing::~WatchedListing()
{
    abandon();
}

void WatchedListing::abandon()
{
    if (!m_channel)
        return;
    {
        std::lock_guard lock(m_channel->mutex);
        // Set under the lock so that the worker's wait predicate cannot miss it.
        m_channel->quit = true;
    }
    m_channel->wake.notify_all();
    // Drops only this side's reference; the worker's copy keeps the Channel alive.
    m_channel.reset();
}

WatchedListing::Answer WatchedListing::List(const QString& folder)
{
    Outcome outcome = Outcome::Listed;
    // The lister is copied into the callable, so a call left behind never refers to this object,
    // which may be gone by the time it returns.
    std::optional<ScanListing> listing =
        Read<ScanListing>([lister = m_lister, folder] { return lister(folder); }, &outcome);
    // On NoAnswer or Cancelled the listing is empty, and `outcome` says which.
    return Answer{outcome, listing ? std::move(*listing) : ScanListing{}};
}

WatchedListing::Outcome WatchedListing::Run(std::function<void()> call)
{
    if (!m_channel) {
        m_channel = std::make_shared<Channel>();
        // Detached: a thread stuck in a share's call must not hold up the
        // scan's end, nor the program's.
        std::thread([channel = m_channel] {
            std::unique_lock lock(channel->mutex);
            for (;;) {
                // The worker wakes only for quit or a pending request, and runs the request with
                // the lock released so the owner can keep checking the clock and the cancel.
                channel->wake.wait(lock, [&] { return channel->quit || channel->request; });
                if (channel->quit)
                    return;
                const std::function<void()> request = std::move(channel->request);
                channel->request = nullptr;
                lock.unlock();
                request();
                lock.lock();
                // A quit set while the call ran means it was abandoned: its result is dropped and
                // the thread ends.
                if (channel->quit)
                    return;
                channel->answered = true;
                channel->wake.notify_all();
            }
        }).detach();
    }
    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    std::unique_lock lock(m_channel->mutex);
    // Cleared before the new request, so only this request's completion counts.
    m_channel->answered = false;
    m_channel->request = std::move(call);
    m_channel->wake.notify_all();
    for (;;) {
        // Short waits, so that a cancel is seen while a share keeps silent.
        const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        m_channel->wake.wait_until(lock, until, [&] { return m_channel->answered; });
        if (m_channel->answered) {
            m_channel->answered = false;
            return Outcome::Listed;
        }
        const bool cancelled = m_cancel && m_cancel->load();
        if (cancelled || std::chrono::steady_clock::now() >= deadline) {
            // Unlocked first, because abandon takes the same mutex.
            lock.unlock();
            abandon();
            return cancelled ? Outcome::Cancelled : Outcome::NoAnswer;
        }
    }
}

bool IsOnNetworkFileSystem(const QString& folder, const QString& mountTable)
{
    const QString path = QDir::cleanPath(folder);
    const MountEntry* under = nullptr;
    const std::vector<MountEntry> mounts = ReadMountTable(mountTable);
    // The deepest mount holding the folder; a later line mounted over an earlier one.
    for (const MountEntry& mount : mounts) {
        const QString point = QDir::cleanPath(mount.mountPoint);
        // The folder must equal the mount point or be followed by "/", so "/mnt/a" does not hold
        // "/mnt/ab", while "/" holds everything.
        const bool holds = point == QLatin1String("/") || path == point || path.startsWith(point + QLatin1Char('/'));
        // ">=" lets a later entry of equal depth replace an earlier one.
        if (holds && (!under || point.size() >= QDir::cleanPath(under->mountPoint).size()))
            under = &mount;
    }
    if (!under)
        return false;
    const QString& type = under->type;
    // The type must match one of these exactly; any other type counts as local.
    for (const char* network : {"cifs", "smb3", "smbfs", "nfs", "nfs4", "9p", "ceph", "afs", "glusterfs", "davfs",
                                "fuse.sshfs", "fuse.smbnetfs", "fuse.rclone", "fuse.curlftpfs"}) {
        if (type == QLatin1String(network))
            return true;
    }
    return false;
}

} // namespace selvaro
