/*
 * Lists one folder's entries with POSIX calls and settles each name's kind without opening it,
 * except .dat files, whose first bytes are read to tell Video CD tracks. The folder is opened as a
 * descriptor, and its device, inode and real path are recorded. The descriptor is then wrapped by
 * fdopendir, so every later fstatat and openat works relative to that same open folder. Kinds the
 * directory reports are taken as given, while links and unknown types are followed with fstatat.
 * Failures go into the listing's or the entry's error field. ModificationDate gives a path's date
 * as text.
 */
#include "scan/ScanFolder.h"

#include "scan/VideoCdFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {
namespace {

// Anything that is neither a regular file nor a directory (FIFO, socket, device) counts as
// Special.
ScanEntry::Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return ScanEntry::Kind::File;
    if (S_ISDIR(mode))
        return ScanEntry::Kind::Folder;
    return ScanEntry::Kind::Special;
}

} // namespace

ScanListing ReadScanFolder(const QString& folder)
{
    ScanListing listing;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    // Non-blocking and a folder only: a FIFO named like a folder never stops the scan.
    const int fd = ::open(encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // On a failure here the listing comes back with only `error` set and no entries.
        listing.error = errno;
        return listing;
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    listing.device = self.st_dev;
    listing.inode = self.st_ino;
    if (char* real = ::realpath(encodedFolder.constData(), nullptr)) {
        listing.real = QByteArray(real);
        std::free(real);
    }
    // On success the DIR owns fd and closedir closes it; on failure fd is still the caller's to
    // close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // and only a changed errno marks a failure.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Skips only "." and ".."; names such as ".hidden" or "..." are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            errno = 0;
            continue;
        }
        ScanEntry found;
        found.name = QByteArray(name, qsizetype(std::strlen(name)));
        switch (entry->d_type) {
        case DT_REG:
            found.kind = ScanEntry::Kind::File;
            break;
        case DT_DIR:
            found.kind = ScanEntry::Kind::Folder;
            break;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            found.kind = ScanEntry::Kind::Special;
            // The mode bits come from d_type alone, so no special file is touched.
            found.mode = entry->d_type == DT_FIFO ? S_IFIFO
                : entry->d_type == DT_SOCK        ? S_IFSOCK
                : entry->d_type == DT_CHR         ? S_IFCHR
                                                  : S_IFBLK;
            break;
        default: { // a link, or a file system that does not say: follow it
            struct stat info {};
            struct stat linkStatus {};
            // A link is known from d_type or, when the file system reports no type, from fstatat
            // with AT_SYMLINK_NOFOLLOW.
            const bool isLink = entry->d_type == DT_LNK
                                || (::fstatat(::dirfd(dir), name, &linkStatus, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(linkStatus.st_mode));
            if (isLink) {
                const QByteArray path = encodedFolder + '/' + found.name;
                // realpath resolves the whole chain; a dangling link leaves linkTarget empty.
                if (char* real = ::realpath(path.constData(), nullptr)) {
                    found.linkTarget = QByteArray(real);
                    std::free(real);
                }
            }
            // Flag 0 follows links, so a link to a folder becomes Folder; a loop or a missing
            // target gives Broken with its errno.
            if (::fstatat(::dirfd(dir), name, &info, 0) == 0) {
                found.kind = kindOfMode(info.st_mode);
                found.mode = info.st_mode;
            } else {
                found.kind = ScanEntry::Kind::Broken;
                found.error = errno;
            }
            break;
        }
        }
        // Only File entries ending in .dat are opened, after links are followed, so a link to a
        // track counts too.
        if (found.kind == ScanEntry::Kind::File && HasVideoCdSuffix(found.name))
            found.videoCd = IsVideoCdTrack(::dirfd(dir), name); // read here, under the listing's time limit
        listing.entries.push_back(std::move(found));
        errno = 0;
    }
    // A set errno here came from readdir itself: the entries read so far are kept and the error is
    // recorded with them.
    if (errno != 0)
        listing.error = errno;
    ::closedir(dir);
    return listing;
}

QString ModificationDate(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // fromSecsSinceEpoch gives local time, so the date follows the machine's time zone; sub-second
    // time is dropped.
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace selvaro
