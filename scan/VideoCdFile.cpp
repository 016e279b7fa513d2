/*
 * Recognizes Video CD tracks by a .dat suffix and a RIFF/CDXA header, and picks the folder whose
 * name names a disc's movies.
 */
#include "scan/VideoCdFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

bool HasVideoCdSuffix(QByteArrayView name)
{
    // The name must be longer than ".dat", so a file named just ".dat" does not count.
    return name.size() > 4 && QByteArrayView(name).last(4).compare(".dat", Qt::CaseInsensitive) == 0;
}

bool IsVideoCdHeader(QByteArrayView head)
{
    // Bytes 0–3 must be "RIFF" and bytes 8–11 "CDXA"; bytes 4–7 are not checked.
    return head.size() >= 12 && head.first(4) == "RIFF" && head.sliced(8, 4) == "CDXA";
}

bool IsVideoCdTrack(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    char head[12];
    ssize_t got = 0;
    // Only a regular file is read; pread is retried on EINTR, and a short read gives false.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do
            got = ::pread(fd, head, sizeof head, 0);
        while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    return got == ssize_t(sizeof head) && IsVideoCdHeader(QByteArrayView(head, got));
}

QString NamingFolder(const QString& folderPath)
{
    const QFileInfo folder(folderPath);
    if (folder.fileName().compare(QLatin1String("MPEGAV"), Qt::CaseInsensitive) != 0)
        return folder.fileName();
    const QString above = folder.dir().dirName();
    // "/discs/功夫/MPEGAV" gives "功夫"; a bare "MPEGAV" has "." above it, so its own name is kept.
    return above.isEmpty() || above == QLatin1String(".") ? folder.fileName() : above;
}

} // namespace selvaro
