#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace selvaro {

// The SQLite handle behind a Qt connection, for the listing, where Qt's
// per-value wrapping would cost more than the reading itself. Qt's SQLite
// driver on this platform uses the system's libsqlite3, the same library the
// store links, so the handle is safe to use here.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// A statement prepared directly on the SQLite handle, finalized when it goes
// (which must happen before the connection closes).
class SqliteStatement
{
public:
    SqliteStatement() = default;

    static Result<SqliteStatement> prepare(sqlite3* database, const char* sql);

    sqlite3_stmt* get() const { return m_statement.get(); }
    explicit operator bool() const { return bool(m_statement); }

private:
    struct Finalize
    {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
};

// The failure that the last call on `database` reported.
Failure lastFailure(sqlite3* database);

} // namespace selvaro
