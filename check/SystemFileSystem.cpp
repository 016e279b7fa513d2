#include "check/FileSystem.h"

#include <QFile>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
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
    // The folder's descriptor, or -1 with errno set when it cannot be opened.
    int Open(const QString& folder)
    {
        if (m_fd >= 0 && folder == m_folder)
            return m_fd;
        if (m_fd >= 0)
            ::close(m_fd);
        m_folder = folder;
        m_fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return m_fd;
    }

private:
    QString m_folder;
    int m_fd = -1;
};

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
            listing.Add(QByteArrayView(name, qsizetype(std::strlen(name))), kindOfDirent(entry->d_type));
            errno = 0;
        }
        if (errno != 0)
            listing.error = errno;
        ::closedir(dir);
        return listing;
    }

    FileHeader ReadHeader(const QString& folder, QStringView name, int size, bool listedAsFile) override
    {
        constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        thread_local HeldFolder held;
        FileHeader header;
        const int at = held.Open(folder);
        if (at < 0) {
            header.error = errno;
            return header;
        }
        // Non-blocking: a pipe that slipped in after the listing must not
        // stop the check; unless the listing said, the fstat below refuses
        // it before any read.
        const int fd = ::openat(at, EncodedName(name).Terminated(), flags);
        if (fd < 0) {
            header.error = errno;
            return header;
        }
        struct stat info {};
        if (!listedAsFile && ::fstat(fd, &info) != 0) {
            header.error = errno;
        } else if (!listedAsFile && !S_ISREG(info.st_mode)) {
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

EncodedName::EncodedName(QStringView name)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    m_bytes.resize(encoder.requiredSpace(name.size()) + 1);
    char* end = encoder.appendToBuffer(m_bytes.data(), name);
    *end = '\0';
    m_bytes.resize(end - m_bytes.data() + 1);
}

void FolderListing::Add(QByteArrayView name, EntryKind kind)
{
    entries.push_back({quint32(names.size()), quint32(name.size()), kind});
    names.append(name);
}

std::shared_ptr<FileSystem> SystemFileSystem()
{
    return std::make_shared<PosixFileSystem>();
}

} // namespace selvaro
