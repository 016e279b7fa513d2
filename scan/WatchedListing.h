#pragma once

#include "scan/ScanFolder.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace selvaro {

// Reads a folder's listing.
using FolderLister = std::function<ScanListing(const QString& folder)>;

// Folder listings read on a thread of their own, so that a share that stops
// answering holds the scan up for at most a time limit, and a cancel acts
// within a fraction of a second even then. A call that does not come back is
// left behind: its thread ends whenever the call returns, and its listing is
// thrown away.
class WatchedListing
{
public:
    WatchedListing(FolderLister lister, std::chrono::milliseconds timeLimit, const std::atomic_bool* cancel);
    ~WatchedListing();
    WatchedListing(const WatchedListing&) = delete;
    WatchedListing& operator=(const WatchedListing&) = delete;

    enum class Outcome { Listed, NoAnswer, Cancelled };
    struct Answer
    {
        Outcome outcome = Outcome::Listed;
        ScanListing listing;
    };
    Answer List(const QString& folder);

    // Any other read of the share (a side-car's bytes, a file's date) under
    // the same clock and cancel: its value, or none when the share gave no
    // answer in time or the scan was cancelled (`outcome` says which).
    template <typename T>
    std::optional<T> Read(std::function<T()> read, Outcome* outcome = nullptr)
    {
        auto result = std::make_shared<std::optional<T>>();
        const Outcome done = Run([result, read = std::move(read)] { *result = read(); });
        if (outcome)
            *outcome = done;
        if (done != Outcome::Listed)
            return std::nullopt;
        return std::move(*result);
    }

private:
    // Runs `call` on the watch's thread; Listed once it has returned.
    Outcome Run(std::function<void()> call);

    struct Channel;
    void abandon();

    FolderLister m_lister;
    std::chrono::milliseconds m_timeLimit;
    const std::atomic_bool* m_cancel;
    std::shared_ptr<Channel> m_channel; // none until the first call, and after one was left behind
};

// Whether `folder` lies on a file system reached over the network (CIFS, NFS,
// FUSE and the like), by the mount table: such a folder can stop answering.
bool IsOnNetworkFileSystem(const QString& folder, const QString& mountTable);

} // namespace selvaro
