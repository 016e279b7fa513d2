#pragma once

// What an open catalog holds. For catalog/ only: everything outside reaches
// the catalog through CatalogStore.h, CatalogRows.h, CatalogTransaction.h and
// CatalogSnapshot.h.
#include "catalog/CatalogStore.h"
#include "catalog/SqliteFailure.h"
#include "catalog/SqliteStatement.h"
#include "catalog/TypeOrder.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

namespace selvaro {

struct CatalogConnection::State
{
    explicit State(QString filePath);
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The last failure on the handle, as the operator reads it.
    Failure failure() const { return catalogFailure(filePath, handle.get()); }
    Failure failure(int code, const QString& message) const { return catalogFailure(filePath, code, message); }

    // The statement for `sql`, prepared on first use and kept for the life of
    // the connection. A statement that fails to prepare is not kept.
    Result<sqlite3_stmt*> statement(std::string_view sql);

    // The one way a statement runs: bind its parameters, step every row
    // through `row`, then reset it, so no lock outlives the call.
    template <typename Bind, typename Row>
    Status query(std::string_view sql, Bind&& bind, Row&& row);

    // A statement that yields no rows; the value is the number of rows it
    // changed (sqlite3_changes).
    template <typename Bind>
    Result<int> execute(std::string_view sql, Bind&& bind);
    Result<int> execute(std::string_view sql)
    {
        return execute(sql, [](Binder&) {});
    }

    QString filePath;

    struct Close
    {
        void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
    };
    std::unique_ptr<sqlite3, Close> handle;

    // The name that reaches the table's real row id: rowid, or _rowid_ or
    // oid where the table declares a column named rowid.
    QString rowid = QStringLiteral("rowid");

    TypeOrder typeOrder;

    // The network file system the file lies on, if any, and whether opening
    // it there switched it from WAL back to the rollback journal.
    std::optional<MountEntry> networkMount;
    bool walSwitchedOff = false;

    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // Declared after the handle, so the statements are finalized first.
    std::unordered_map<std::string, SqliteStatement, TextHash, std::equal_to<>> statements;
};

// The state of an open catalog, or the failure to report for one that is not.
Result<CatalogConnection::State*> openState(const CatalogConnection& catalog);

// UTF-8 text of a statement built with QString (names of the table's columns).
std::string sqlText(const QString& sql);

template <typename Bind, typename Row>
Status CatalogConnection::State::query(std::string_view sql, Bind&& bind, Row&& row)
{
    const Result<sqlite3_stmt*> prepared = statement(sql);
    if (!prepared)
        return prepared.failure();
    sqlite3_stmt* const running = prepared.value();
    Binder binder(running);
    bind(binder);
    int code = binder.code();
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(running)) == SQLITE_ROW)
            if (!row(running))
                break;
    } else {
        sqlite3_clear_bindings(running);
        return failure(code, QString::fromUtf8(sqlite3_errstr(code)));
    }
    const bool done = code == SQLITE_DONE || code == SQLITE_ROW;
    const Failure failed = done ? Failure{} : failure();
    sqlite3_reset(running);
    if (!done)
        return failed;
    return Succeeded();
}

template <typename Bind>
Result<int> CatalogConnection::State::execute(std::string_view sql, Bind&& bind)
{
    const Status ran = query(sql, std::forward<Bind>(bind), [](sqlite3_stmt*) { return true; });
    if (!ran)
        return ran.failure();
    return sqlite3_changes(handle.get());
}

} // namespace selvaro
