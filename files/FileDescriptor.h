#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace selvaro {

// An open POSIX file descriptor, closed when it goes (a close that must be
// checked goes through Close()).
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return m_fd >= 0; }
    int get() const { return m_fd; }

    // 0, or the errno of close(2), which some file systems use to report a
    // write that did not reach the disk.
    int Close();

    // Hands the descriptor to a new owner (a QFile opened with
    // AutoCloseHandle, say); this one then holds none.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// Low-level calls that retry on EINTR; each returns 0 or the errno.
int WriteAll(int fd, QByteArrayView bytes);
int WriteAllAt(int fd, QByteArrayView bytes, off_t offset);
int ReadAll(int fd, QByteArray& bytes); // from the current offset to the end
int SyncFile(int fd);
// Syncs the folder holding a name that was just created, renamed or removed.
int SyncFolder(const QByteArray& folder);

} // namespace selvaro
