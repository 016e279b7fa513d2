#include "SqliteFailure.h"

#include <QSqlError>

#include <sqlite3.h>

namespace selvaro {

namespace {

QString messageOf(const QSqlError& error)
{
    // SQLite's own message when it has one; Qt's text (driver not loaded and
    // the like) otherwise.
    const QString text = error.databaseText();
    return text.isEmpty() ? error.driverText() : text;
}

} // namespace

int sqliteCodeOf(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok || code == SQLITE_OK)
        return SQLITE_ERROR;
    return code & 0xff;
}

Failure failureFrom(const QSqlError& error)
{
    return Failure{sqliteCodeOf(error), messageOf(error)};
}

Failure fileFailure(const QString& filePath, int code, const QString& message)
{
    return Failure{code, QStringLiteral("目录文件 “%1”：%2").arg(filePath, message)};
}

Failure fileFailure(const QString& filePath, const QSqlError& error)
{
    return fileFailure(filePath, sqliteCodeOf(error), messageOf(error));
}

} // namespace selvaro
