/*
 * Turns file faults into the window's numbered failures. An errno from an open or read is sorted
 * into missing (53), no permission (70) or device fault (57, with the errno's text). A path that
 * exists but is not a regular file gets 75 with its kind named. The RegularFileOpening overload
 * picks between the two by whether a file type was found.
 */
#include "toolkit/ToolkitErrors.h"

#include "files/FileFailure.h"
#include "files/RegularFile.h"

#include <cerrno>

namespace selvaro {

Failure ToolkitFileFailure(int error, const QString& path)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Failure{ToolkitError::FileNotFound, QStringLiteral("文件未找到：%1").arg(path)};
    case EACCES:
    case EPERM:
        return Failure{ToolkitError::PermissionDenied, QStringLiteral("没有权限读取：%1").arg(path)};
    default:
        return ToolkitDeviceFailure(path, ErrnoText(error));
    }
}

Failure ToolkitDeviceFailure(const QString& path, const QString& reason)
{
    return Failure{ToolkitError::DeviceIo, QStringLiteral("设备 I/O 错误：%1：%2").arg(path, reason)};
}

Failure ToolkitNotRegularFailure(mode_t mode, const QString& path)
{
    return Failure{ToolkitError::PathAccess, QStringLiteral("路径/文件访问错误：%1 是%2，不是普通文件，不能读取")
                                                 .arg(path, SpecialFileKind(mode))};
}

Failure ToolkitFileFailure(const RegularFileOpening& failed, const QString& path)
{
    return failed.found != 0 ? ToolkitNotRegularFailure(failed.found, path) : ToolkitFileFailure(failed.error, path);
}

} // namespace selvaro
