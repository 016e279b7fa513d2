/*
 * Reads only regular files. A stat, which follows links, classifies the path, and errno values
 * become the toolkit's failures. OpenRegularFile repeats the check with fstat on the descriptor it
 * actually opened before handing that descriptor to a QFile.
 */
#include "RegularFile.h"

#include "ToolkitErrors.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

namespace {

Failure FailureFromErrno(int error, const QString& path)
{
    // Missing path parts count as not found and access refusals as no permission; any other errno
    // is reported with its system text.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Failure{ToolkitError::FileNotFound, QStringLiteral("文件未找到：%1").arg(path)};
    case EACCES:
    case EPERM:
        return Failure{ToolkitError::PermissionDenied, QStringLiteral("没有权限读取：%1").arg(path)};
    default:
        return Failure{ToolkitError::DeviceIo,
                       QStringLiteral("设备 I/O 错误：%1：%2").arg(path, QString::fromLocal8Bit(std::strerror(error)))};
    }
}

// Null when `mode` is a regular file's.
std::optional<Failure> NotRegular(mode_t mode, const QString& path)
{
    if (S_ISREG(mode))
        return std::nullopt;
    const char* kind = S_ISDIR(mode)    ? "文件夹"
                       : S_ISFIFO(mode) ? "命名管道（FIFO）"
                       : S_ISSOCK(mode) ? "套接字"
                       : S_ISCHR(mode)  ? "字符设备"
                       : S_ISBLK(mode)  ? "块设备"
                                        : "特殊文件";
    return Failure{ToolkitError::PathAccess,
                   QStringLiteral("路径/文件访问错误：%1 是%2，不是普通文件，不能读取").arg(path, QString::fromUtf8(kind))};
}

} // namespace

Status CheckRegularFile(const QString& path)
{
    // An empty path is treated as a missing file.
    if (path.isEmpty())
        return FailureFromErrno(ENOENT, path);
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FailureFromErrno(errno, path);
    if (std::optional<Failure> refused = NotRegular(info.st_mode, path))
        return *refused;
    return Succeeded();
}

Status RefuseSpecialFile(const QString& path)
{
    struct stat info {};
    // Only an existing file that is not regular is refused; an empty path or a failed stat passes.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Succeeded();
    if (std::optional<Failure> refused = NotRegular(info.st_mode, path))
        return *refused;
    return Succeeded();
}

Result<std::unique_ptr<QFile>> OpenRegularFile(const QString& path)
{
    if (Status regular = CheckRegularFile(path); !regular)
        return regular.failure();
    // O_NONBLOCK keeps the open from waiting if a FIFO has replaced the file since the check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FailureFromErrno(errno, path);
    struct stat info {};
    // The descriptor's own type is checked, since the path may now name a different file than it
    // did at the stat.
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        return FailureFromErrno(error, path);
    }
    if (std::optional<Failure> refused = NotRegular(info.st_mode, path)) {
        ::close(fd);
        return *refused;
    }
    // Reads of a regular file may block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        return FailureFromErrno(error, path);
    }
    auto file = std::make_unique<QFile>(path);
    // With AutoCloseHandle the QFile owns the descriptor from here on.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failure{ToolkitError::DeviceIo, QStringLiteral("设备 I/O 错误：%1：%2").arg(path, file->errorString())};
    }
    return file;
}

} // namespace selvaro
