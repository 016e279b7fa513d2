/*
 * Renames without replacing, using renameat2 with RENAME_NOREPLACE and falling back to a link
 * followed by an unlink.
 */
#include "files/RenameKeeping.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace selvaro {

int RenameKeeping(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only errors saying the flag is unsupported fall back. EEXIST and every other error are
    // returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // No such rename on this file system: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        // errno is kept before the cleanup unlink can change it. Removing the new link leaves both
        // names as they were.
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

int RenameKeeping(const QString& fromPath, const QString& toPath)
{
    return RenameKeeping(QFile::encodeName(fromPath), QFile::encodeName(toPath));
}

} // namespace selvaro
