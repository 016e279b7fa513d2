#include "FileFailure.h"

#include <QDir>

#include <cerrno>
#include <system_error>

namespace selvaro {

QString ErrnoText(int number)
{
    switch (number) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超过允许的大小");
    case EIO:
        return QStringLiteral("输入/输出错误，数据没有写到磁盘上");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case ELOOP:
        return QStringLiteral("符号链接太多或成环");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QString::fromStdString(std::generic_category().message(number));
    }
}

Failure FileFailure(const QString& what, const QString& kind, const QString& path, int number, const QString& reason)
{
    return Failure{number, QStringLiteral("%1%2“%3”：%4")
                               .arg(what, kind, QDir::toNativeSeparators(path),
                                    reason.isEmpty() ? ErrnoText(number) : reason)};
}

} // namespace selvaro
