#include "SqliteFailure.h"

#include <sqlite3.h>

namespace selvaro {

Failure catalogFailure(const QString& filePath, int code, const QString& message)
{
    return Failure{code & 0xff, QStringLiteral("目录文件 “%1”：%2").arg(filePath, message)};
}

Failure catalogFailure(const QString& filePath, sqlite3* handle)
{
    if (!handle)
        return catalogFailure(filePath, SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    return catalogFailure(filePath, sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace selvaro
