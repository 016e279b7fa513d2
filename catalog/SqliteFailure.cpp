#include "catalog/SqliteFailure.h"

#include "files/FileFailure.h"

#include <sqlite3.h>

namespace selvaro {

Failure catalogFailure(const QString& filePath, int code, const QString& message)
{
    return Failure{code & 0xff, QStringLiteral("目录文件 “%1”：%2").arg(filePath, message), FailureNumber::SqliteCode};
}

Failure catalogFailure(const QString& filePath, sqlite3* handle)
{
    if (!handle)
        return catalogFailure(filePath, SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    const int code = sqlite3_errcode(handle);
    QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    // "disk I/O error" alone does not tell a full disk from a file-size limit
    // or a failing disk: the system's reason goes with it.
    switch (code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
        if (const int error = sqlite3_system_errno(handle); error != 0)
            message += QStringLiteral("（%1）").arg(ErrnoText(error));
        break;
    default:
        break;
    }
    return catalogFailure(filePath, code, message);
}

} // namespace selvaro
