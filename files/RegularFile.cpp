#include "RegularFile.h"

#include "FileDescriptor.h"
#include "FileFailure.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace selvaro {

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道 (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    return QStringLiteral("特殊文件");
}

} // namespace

std::optional<Failure> NotRegularFileFailure(mode_t mode, const QString& path, const QString& kind,
                                             const QString& what)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return FileFailure(what, kind, path, EISDIR);
    return FileFailure(what, kind, path, EINVAL,
                       QStringLiteral("这是一个%1，不是普通文件").arg(KindOf(mode)));
}

Result<std::optional<QByteArray>> ReadRegularFile(const QString& path, const QString& kind)
{
    const QString what = QStringLiteral("无法读取");
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::optional<QByteArray>{};
        return FileFailure(what, kind, path, errno);
    }
    if (std::optional<Failure> refused = NotRegularFileFailure(info.st_mode, path, kind, what))
        return *refused;

    // O_NONBLOCK: should a FIFO take the file's place after the check, the
    // open still returns at once, and the second check refuses it.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return FileFailure(what, kind, path, errno);
    if (::fstat(fd.get(), &info) != 0)
        return FileFailure(what, kind, path, errno);
    if (std::optional<Failure> refused = NotRegularFileFailure(info.st_mode, path, kind, what))
        return *refused;
    QByteArray bytes;
    if (const int failed = ReadAll(fd.get(), bytes); failed != 0)
        return FileFailure(what, kind, path, failed);
    return std::optional<QByteArray>{std::move(bytes)};
}

} // namespace selvaro
