#pragma once

#include "check/FileSystem.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace selvaro::test {

// This machine's file system, except that every call on a path under
// `hangingFolder` waits until Release(): a share that stopped answering.
class HangingFileSystem final : public FileSystem
{
public:
    explicit HangingFileSystem(QString hangingFolder);

    EntryStatus Status(const QString& path) override;
    FolderListing List(const QString& folder, bool wantEntries) override;
    FileHeader ReadHeader(const QString& folder, QStringView name, int size, bool listedAsFile) override;

    // Calls waiting now.
    int Waiting() const;
    // Lets every waiting and later call through.
    void Release();

private:
    void hangIfUnder(const QString& path);

    const QString m_folder;
    const std::shared_ptr<FileSystem> m_system;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace selvaro::test
