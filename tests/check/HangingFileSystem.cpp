/*
 * Wraps this machine's file system so that Status, List and ReadHeader on the hanging folder, or
 * any path below it, block until Release; other paths go straight through. Waiting counts the
 * calls held right now.
 */
#include "tests/check/HangingFileSystem.h"

namespace selvaro::test {

HangingFileSystem::HangingFileSystem(QString hangingFolder)
    : m_folder(std::move(hangingFolder)), m_system(SystemFileSystem())
{
}

void HangingFileSystem::hangIfUnder(const QString& path)
{
    // The slash must follow the folder: with folder /t/slow, /t/slow/b.avi hangs but /t/slowly
    // does not.
    if (path != m_folder && !path.startsWith(m_folder + QLatin1Char('/')))
        return;
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    // The predicate also lets calls that arrive after Release pass without blocking.
    m_released.wait(lock, [&] { return m_open; });
    --m_waiting;
}

EntryStatus HangingFileSystem::Status(const QString& path)
{
    hangIfUnder(path);
    return m_system->Status(path);
}

FolderListing HangingFileSystem::List(const QString& folder, bool wantEntries)
{
    hangIfUnder(folder);
    return m_system->List(folder, wantEntries);
}

FileHeader HangingFileSystem::ReadHeader(const QString& folder, QStringView name, int size, bool listedAsFile)
{
    hangIfUnder(folder);
    return m_system->ReadHeader(folder, name, size, listedAsFile);
}

int HangingFileSystem::Waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void HangingFileSystem::Release()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

} // namespace selvaro::test
