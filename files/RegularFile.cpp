/*
 * Opens and reads files only when they are regular, refusing folders with EISDIR and FIFOs,
 * sockets and devices with EINVAL. OpenRegularFile checks with stat, opens without blocking,
 * checks again with fstat and then restores blocking reads. ReadRegularFile builds on it and turns
 * the outcome into bytes, no value, or a named failure, with NotRegularFileFailure wording the
 * refusals.
 */
#include "files/RegularFile.h"

#include "files/FileFailure.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace selvaro {

namespace {

// The errno a path holding something other than a regular file fails with.
int notRegularError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// fd stays invalid, so ok() is false. found 0 means no mode was seen, which is what callers test
// for.
RegularFileOpening failedOpening(int error, mode_t found = 0)
{
    RegularFileOpening opening;
    opening.error = error;
    opening.found = found;
    return opening;
}

} // namespace

QString SpecialFileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("文件夹");
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道（FIFO）");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    if (S_ISCHR(mode))
        return QStringLiteral("字符设备");
    if (S_ISBLK(mode))
        return QStringLiteral("块设备");
    return QStringLiteral("特殊文件");
}

std::optional<mode_t> SpecialFileAt(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return info.st_mode;
}

RegularFileOpening OpenRegularFile(const QString& path)
{
    if (path.isEmpty())
        return failedOpening(ENOENT);
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return failedOpening(errno);
    if (!S_ISREG(info.st_mode))
        return failedOpening(notRegularError(info.st_mode), info.st_mode);

    // O_NONBLOCK: should a FIFO take the file's place after the check, the
    // open still returns at once, and the second check refuses it.
    RegularFileOpening opening;
    opening.fd = FileDescriptor(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opening.fd.valid())
        return failedOpening(errno);
    // The open may reach a different file than the one stat saw, so fstat looks at what was
    // actually opened.
    if (::fstat(opening.fd.get(), &info) != 0)
        return failedOpening(errno);
    if (!S_ISREG(info.st_mode))
        return failedOpening(notRegularError(info.st_mode), info.st_mode);
    // O_NONBLOCK is cleared once the file is known to be regular, so reads wait for data as usual.
    const int flags = ::fcntl(opening.fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(opening.fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return failedOpening(errno);
    return opening;
}

std::optional<Failure> NotRegularFileFailure(mode_t mode, const QString& path, const QString& kind,
                                             const QString& what)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return FileFailure(what, kind, path, EISDIR);
    return FileFailure(what, kind, path, EINVAL, QStringLiteral("这是一个%1，不是普通文件").arg(SpecialFileKind(mode)));
}

Result<std::optional<QByteArray>> ReadRegularFile(const QString& path, const QString& kind)
{
    const QString what = QStringLiteral("无法读取");
    RegularFileOpening opening = OpenRegularFile(path);
    if (!opening.ok()) {
        // A nonzero mode means something other than a regular file stood there.
        if (opening.found != 0)
            return *NotRegularFileFailure(opening.found, path, kind, what);
        // A missing file is not a failure: the result holds no bytes, which a caller can tell
        // apart from an empty file.
        if (opening.error == ENOENT)
            return std::optional<QByteArray>{};
        return FileFailure(what, kind, path, opening.error);
    }
    QByteArray bytes;
    if (const int failed = ReadAll(opening.fd.get(), bytes); failed != 0)
        return FileFailure(what, kind, path, failed);
    return std::optional<QByteArray>{std::move(bytes)};
}

} // namespace selvaro
