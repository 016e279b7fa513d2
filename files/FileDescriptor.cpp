/*
 * Owns POSIX descriptors and wraps the read, write and sync calls so that each retries on EINTR
 * and returns 0 or an errno. A durable write chains them: WriteAll or WriteAllAt, then SyncFile,
 * then Close, then SyncFolder once a name was made or changed.
 */
#include "files/FileDescriptor.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        // The held descriptor is closed before the other's is taken, and the self-check keeps a
        // self-move from closing the one it would keep.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int FileDescriptor::Close()
{
    const int fd = m_fd;
    // Cleared before closing, so the destructor never closes the same number a second time,
    // whatever close returns.
    m_fd = -1;
    // close(2) must not be retried on EINTR: the descriptor is gone anyway.
    return (fd >= 0 && ::close(fd) != 0 && errno != EINTR) ? errno : 0;
}

int WriteAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of zero bytes would repeat forever, so it ends the loop as EIO.
        if (written == 0)
            return EIO;
        // A short write is followed by another, which reports why.
        data += written;
        left -= written;
    }
    return 0;
}

int WriteAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
        // The offset advances with the data, so pwrite never moves the descriptor's own offset: 10
        // bytes at offset 100 written as 4 then 6 land at 100 and 104.
        offset += written;
    }
    return 0;
}

int ReadAll(int fd, QByteArray& bytes)
{
    bytes.clear();
    struct stat info {};
    // The size only reserves room; reading still runs to the end of file, and on a failure `bytes`
    // keeps what was read before it.
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        bytes.append(buffer, got);
    }
}

int SyncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that cannot sync (EINVAL) has nothing more to give.
        return errno == EINVAL ? 0 : errno;
    }
    return 0;
}

int SyncFolder(const QByteArray& folder)
{
    // Opened read-only only to sync its entries; the errno of closing it is returned as well.
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    if (const int failed = SyncFile(fd.get()); failed != 0)
        return failed;
    return fd.Close();
}

} // namespace selvaro
