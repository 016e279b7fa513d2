#include "CatalogSchema.h"

#include "SqliteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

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

Status createCatalogTable(const QSqlDatabase& database, const QString& filePath)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mov ("
                                   "type TEXT, ul TEXT, name TEXT, man TEXT, "
                                   "page TEXT, date TEXT, note TEXT)")))
        return fileFailure(filePath, query.lastError());
    return Succeeded();
}

void discardNewCatalogFile(const QString& filePath)
{
    if (QFileInfo(filePath).size() == 0)
        QFile::remove(filePath);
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
