/*
 * Turns errno values and SQLite result codes into the Chinese texts the operator reads, and builds
 * file failures that carry the errno, the file's path and that text. FileFailure and
 * FailureNumberText both use ErrnoText, so an errno reads the same in a failure's description and
 * in its number line.
 */
#include "files/FileFailure.h"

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
    // Any errno not listed falls back to the standard library's generic text for it.
    default:
        return QString::fromStdString(std::generic_category().message(number));
    }
}

Failure FileFailure(const QString& what, const QString& kind, const QString& path, int number, const QString& reason)
{
    // With what 无法写入, kind CSV 文件, path /a/b.csv and ENOSPC the text is 无法写入CSV
    // 文件“/a/b.csv”：磁盘空间不足; a non-empty reason replaces only the text, while the number stays the
    // errno.
    return Failure{number,
                   QStringLiteral("%1%2“%3”：%4")
                       .arg(what, kind, QDir::toNativeSeparators(path), reason.isEmpty() ? ErrnoText(number) : reason),
                   FailureNumber::Errno};
}

namespace {

// SQLite's primary result codes (sqlite3.h), in the operator's words.
QString sqliteCodeText(int code)
{
    // Only these primary codes are listed; any other value, an extended code among them, reads as
    // 未知错误.
    switch (code) {
    case 1: return QStringLiteral("SQL 错误或数据库中缺少内容");
    case 2: return QStringLiteral("SQLite 内部错误");
    case 3: return QStringLiteral("没有权限");
    case 4: return QStringLiteral("操作被中止");
    case 5: return QStringLiteral("数据库正被其他程序使用");
    case 6: return QStringLiteral("数据库中的表被锁定");
    case 7: return QStringLiteral("内存不足");
    case 8: return QStringLiteral("数据库是只读的");
    case 9: return QStringLiteral("操作被中断");
    case 10: return QStringLiteral("磁盘输入/输出错误");
    case 11: return QStringLiteral("数据库文件已损坏");
    case 12: return QStringLiteral("未知的操作");
    case 13: return QStringLiteral("磁盘已满");
    case 14: return QStringLiteral("无法打开数据库文件");
    case 15: return QStringLiteral("文件锁协议错误");
    case 17: return QStringLiteral("数据库结构已改变");
    case 18: return QStringLiteral("文字或数据太大");
    case 19: return QStringLiteral("违反约束");
    case 20: return QStringLiteral("数据类型不符");
    case 21: return QStringLiteral("程序误用 SQLite");
    case 22: return QStringLiteral("系统不支持的功能");
    case 23: return QStringLiteral("没有授权");
    case 25: return QStringLiteral("参数超出范围");
    case 26: return QStringLiteral("不是数据库文件");
    default: return QStringLiteral("未知错误");
    }
}

} // namespace

QString FailureNumberText(const Failure& failure)
{
    // The kind the failure was made with picks which table reads its number: FileFailure always
    // marks Errno, and Unnamed gives an empty text.
    switch (failure.kind) {
    case FailureNumber::SqliteCode:
        return QStringLiteral("SQLite 错误 %1（%2）").arg(failure.number).arg(sqliteCodeText(failure.number));
    case FailureNumber::Errno:
        return QStringLiteral("系统错误 %1（%2）").arg(failure.number).arg(ErrnoText(failure.number));
    case FailureNumber::Unnamed:
        break;
    }
    return {};
}

} // namespace selvaro
