#include "FileSystem.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {
namespace {

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Special;
}

EntryKind kindOfDirent(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::Special;
    default: // links are followed by Status; some file systems do not say
        return EntryKind::Unknown;
    }
}

// The folder a thread last opened a file in, kept open: the check reads the
// headers of a whole folder of pictures, and opening each by its name in an
// open folder spares walking the full path every time.
class HeldFolder
{
public:
    ~HeldFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The folder's descriptor, or -1 when it cannot be opened.
    int Open(const QByteArray& folder)
    {
        if (m_fd >= 0 && folder == m_folder)
            return m_fd;
        if (m_fd >= 0)
            ::close(m_fd);
        m_folder = folder;
        m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_fd;
    }

private:
    QByteArray m_folder;
    int m_fd = -1;
};

int openForHeader(const QByteArray& path)
{
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    thread_local HeldFolder held;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && slash + 1 < path.size()) {
        const int folder = held.Open(path.left(slash));
        if (folder >= 0)
            return ::openat(folder, path.constData() + slash + 1, flags);
    }
    return ::open(path.constData(), flags);
}

class PosixFileSystem final : public FileSystem
{
public:
    EntryStatus Status(const QString& path) override
    {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            return {kindOfMode(info.st_mode), 0};
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {EntryKind::Absent, 0};
        return {EntryKind::Unknown, error};
    }

    FolderListing List(const QString& folder, bool wantEntries) override
    {
        FolderListing listing;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir) {
            listing.error = errno;
            return listing;
        }
        // Reading one entry shows that the folder answers, not only that it opens.
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!wantEntries)
                break;
            listing.entries.push_back({QFile::decodeName(name), kindOfDirent(entry->d_type)});
            errno = 0;
        }
        if (errno != 0)
            listing.error = errno;
        ::closedir(dir);
        return listing;
    }

    FileHeader ReadHeader(const QString& path, int size) override
    {
        FileHeader header;
        // Non-blocking: a pipe that slipped in after the listing must not
        // stop the check; the fstat below refuses it before any read.
        const int fd = openForHeader(QFile::encodeName(path));
        if (fd < 0) {
            header.error = errno;
            return header;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            header.error = errno;
        } else if (!S_ISREG(info.st_mode)) {
            header.regular = false;
        } else {
            header.bytes.resize(size);
            qsizetype filled = 0;
            while (filled < size) {
                const ssize_t got = ::read(fd, header.bytes.data() + filled, size_t(size - filled));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    header.error = errno;
                    break;
                }
                if (got == 0)
                    break;
                filled += got;
            }
            header.bytes.truncate(filled);
        }
        ::close(fd);
        return header;
    }
};

} // namespace

std::shared_ptr<FileSystem> SystemFileSystem()
{
    return std::make_shared<PosixFileSystem>();
}

} // namespace selvaro
