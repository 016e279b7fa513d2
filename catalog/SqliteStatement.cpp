#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

namespace selvaro {

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void SqliteStatement::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

Result<SqliteStatement> SqliteStatement::prepare(sqlite3* database, const char* sql)
{
    if (!database)
        return Failure{SQLITE_MISUSE, QStringLiteral("目录未打开")};
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return lastFailure(database);
    }
    SqliteStatement statement;
    statement.m_statement.reset(raw);
    return statement;
}

Failure lastFailure(sqlite3* database)
{
    return Failure{sqlite3_errcode(database) & 0xff, QString::fromUtf8(sqlite3_errmsg(database))};
}

} // namespace selvaro
