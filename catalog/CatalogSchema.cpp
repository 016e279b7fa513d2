#include "CatalogSchema.h"

#include "SqliteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace selvaro {

Status checkCatalogTable(const QSqlDatabase& database, const QString& filePath)
{
    // The first read of the file: this is where SQLite finds out that it is
    // not a database at all.
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'mov' COLLATE NOCASE")))
        return fileFailure(filePath, query.lastError());
    const bool found = query.next();
    query.finish();
    if (!found)
        return fileFailure(filePath, SQLITE_ERROR, QStringLiteral("没有表 mov（no such table: mov）"));
    return Succeeded();
}

Status createCatalogFile(const QString& filePath)
{
    const QString scratchPath =
        filePath + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    sqlite3* handle = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(scratchPath).constData(), &handle,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(handle,
                            "BEGIN;"
                            "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT,"
                            " page TEXT, date TEXT, note TEXT);"
                            "CREATE INDEX mov_name ON mov (name);"
                            "COMMIT;",
                            nullptr, nullptr, nullptr);
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
    sqlite3_close(handle);
    if (code != SQLITE_OK) {
        QFile::remove(scratchPath);
        return fileFailure(filePath, code & 0xff, message);
    }

    // Never replaces a file that another program created in the meantime;
    // that file is then opened as it is. QFile::rename would fall back to
    // copying over it, so the move is asked of the kernel directly: a rename
    // that refuses to replace, or a hard link where the file system has no
    // such rename. Never a copy, which a crash could leave half-written.
    const QByteArray from = QFile::encodeName(scratchPath);
    const QByteArray to = QFile::encodeName(filePath);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        moved = ::link(from.constData(), to.constData());
        if (moved == 0)
            ::unlink(from.constData());
    }
    if (moved != 0) {
        const int error = errno;
        ::unlink(from.constData());
        if (error != EEXIST)
            return fileFailure(filePath, SQLITE_CANTOPEN,
                               QStringLiteral("无法创建目录文件（%1）").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    return Succeeded();
}

namespace {

// True when some complete (not partial) index of mov starts with name.
Result<bool> hasNameIndex(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT 1 FROM pragma_index_list('mov') AS list, pragma_index_xinfo(list.name) AS col "
            "WHERE list.partial = 0 AND col.seqno = 0 AND col.name = 'name' COLLATE NOCASE")))
        return failureFrom(query.lastError());
    const bool found = query.next();
    query.finish();
    return found;
}

} // namespace

Status ensureNameIndex(const QSqlDatabase& database, const QString& filePath)
{
    const Result<bool> present = hasNameIndex(database);
    if (!present)
        return fileFailure(filePath, present.failure().number, present.failure().description);
    if (present.value())
        return Succeeded();

    QSqlQuery query(database);
    if (query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS mov_name ON mov (name)")))
        return Succeeded();
    switch (sqliteCodeOf(query.lastError())) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Succeeded();
    default:
        return fileFailure(filePath, query.lastError());
    }
}

} // namespace selvaro
