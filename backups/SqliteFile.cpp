#include "SqliteFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace selvaro {

void SqliteFile::Close::operator()(sqlite3* database) const
{
    sqlite3_close_v2(database);
}

Failure FileFailure(sqlite3* database, const QString& what)
{
    const int code = database ? sqlite3_errcode(database) & 0xff : SQLITE_NOMEM;
    const QString message = database ? QString::fromUtf8(sqlite3_errmsg(database)) : QStringLiteral("内存不足");
    return Failure{code, QStringLiteral("%1：%2").arg(what, message)};
}

Result<SqliteFile> SqliteFile::Open(const QString& path, Mode mode, std::chrono::milliseconds busyTimeout)
{
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteFile file;
    file.m_database.reset(raw);
    if (opened != SQLITE_OK)
        return FileFailure(raw, QStringLiteral("无法打开“%1”").arg(path));
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, int(std::clamp<qint64>(busyTimeout.count(), 0, INT_MAX)));
    return file;
}

Status SqliteFile::Execute(const char* sql) const
{
    if (sqlite3_exec(m_database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return FileFailure(m_database.get(), QString::fromUtf8(sql));
    return Succeeded();
}

Result<qint64> SqliteFile::Number(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_database.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return FileFailure(m_database.get(), QString::fromUtf8(sql));
    }
    const int code = sqlite3_step(statement);
    const qint64 value = code == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    const Failure failure = code == SQLITE_ROW ? Failure{} : FileFailure(m_database.get(), QString::fromUtf8(sql));
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW)
        return failure;
    return value;
}

Status CopyDatabase(const SqliteFile& from, const SqliteFile& to, std::chrono::milliseconds busyTimeout,
                    const QString& what)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        return FileFailure(to.get(), what);
    // The busy handlers of both connections wait inside each step; a lock
    // that another program takes between steps is waited for here, up to the
    // same limit.
    QDeadlineTimer deadline(busyTimeout);
    int code = SQLITE_OK;
    while (true) {
        code = sqlite3_backup_step(backup, -1);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        if (deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        // The step's own code: finish reports the same failure, or none for busy.
        const QString message = QString::fromUtf8(sqlite3_errstr(code));
        return Failure{code & 0xff, QStringLiteral("%1：%2").arg(what, message)};
    }
    return Succeeded();
}

} // namespace selvaro
