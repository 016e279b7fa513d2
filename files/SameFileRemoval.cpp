/*
 * Removes a file by name only after confirming that the name still leads to an already open file.
 */
#include "files/SameFileRemoval.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

int RemoveIfStillSame(int fd, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0)
        return errno;
    // lstat is used rather than stat: a link now at the name has its own inode, so it yields
    // ESTALE and stays.
    if (::lstat(name.constData(), &named) != 0)
        return errno;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return ESTALE;
    return ::unlink(name.constData()) == 0 ? 0 : errno;
}

bool RemoveUnheldScratch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // If another process holds a flock on the file, LOCK_NB fails and the file stays. This process
    // keeps its lock until close, across the removal.
    const bool removed = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && RemoveIfStillSame(fd, path) == 0;
    ::close(fd);
    return removed;
}

} // namespace selvaro
