/*
 * Reads, appends, updates and removes whole rows of mov, each carried as its row id plus every
 * column's value. Reads select the row id column first and then `*`, so column 0 is the id and the
 * rest line up with columnNames from 1. Writes run in a CatalogTransaction. UpdateRow and
 * RemoveRow go through changeRow, which checks that the row exists first. A missing row (NotFound)
 * is thereby told apart from an existing one the statement left unchanged (NoRowChanged).
 */
#include "catalog/CatalogRows.h"

#include "catalog/CatalogState.h"
#include "catalog/CatalogTransaction.h"
#include "catalog/RowChange.h"

namespace selvaro {

namespace {

// Names of the statement's columns from `first` on.
QStringList columnNames(sqlite3_stmt* statement, int first)
{
    QStringList names;
    for (int column = first; column < sqlite3_column_count(statement); ++column)
        names.append(textFromUtf8(sqlite3_column_name(statement, column)));
    return names;
}

StoredRow rowFrom(sqlite3_stmt* statement)
{
    StoredRow row;
    row.rowid = sqlite3_column_int64(statement, 0);
    const int count = sqlite3_column_count(statement);
    // Column 0 is the row id, so `count - 1` values follow it.
    row.values.reserve(std::size_t(count - 1));
    for (int column = 1; column < count; ++column)
        row.values.push_back(columnValue(statement, column));
    return row;
}

// Runs `change` on the row with this id inside one transaction, telling a
// missing row from one that the catalog's triggers kept as it was.
template <typename Change>
Result<WriteOutcome> changeRow(CatalogConnection& catalog, qint64 rowid, Change&& change)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    // Checked inside the transaction, before the change is run.
    const Result<bool> exists = RowExists(catalog, rowid);
    if (!exists)
        return exists.failure();
    if (!exists.value())
        return WriteOutcome::NotFound;
    // `change` returns the number of rows it changed. Zero on a row known to exist becomes
    // NoRowChanged.
    const Result<int> changed = change(*catalog.state());
    if (!changed)
        return changed.failure();
    // The transaction is committed even when nothing changed, before the outcome is chosen.
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return changed.value() > 0 ? WriteOutcome::Done : WriteOutcome::NoRowChanged;
}

} // namespace

Result<bool> RowExists(const CatalogConnection& catalog, qint64 rowid)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    bool found = false;
    const Status read = state.value()->query(
        sqlText(QStringLiteral("SELECT 1 FROM mov WHERE %1 = ?").arg(state.value()->rowid)),
        [&](Binder& bind) { bind.number(rowid); },
        [&](sqlite3_stmt*) {
            found = true;
            return false;
        });
    if (!read)
        return read.failure();
    return found;
}

Result<QStringList> CatalogColumns(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // LIMIT 0 reads no rows; the column names come from the prepared statement alone.
    const Result<sqlite3_stmt*> statement = state.value()->statement("SELECT * FROM mov LIMIT 0");
    if (!statement)
        return statement.failure();
    return columnNames(statement.value(), 0);
}

Status ForEachRow(const CatalogConnection& catalog,
                  const std::function<bool(const QStringList& columns, const StoredRow& row)>& row)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const std::string sql =
        sqlText(QStringLiteral("SELECT %1, * FROM mov ORDER BY %1").arg(state.value()->rowid));
    // The statement is prepared once just to read its column names, so every callback gets the
    // same list.
    const Result<sqlite3_stmt*> statement = state.value()->statement(sql);
    if (!statement)
        return statement.failure();
    const QStringList columns = columnNames(statement.value(), 1);
    // The callback's return value passes straight through: false stops the reading after that row.
    return state.value()->query(sql, [](Binder&) {}, [&](sqlite3_stmt* read) { return row(columns, rowFrom(read)); });
}

Result<StoredRows> ReadAllRows(const CatalogConnection& catalog)
{
    StoredRows all;
    const Status read = ForEachRow(catalog, [&](const QStringList& columns, const StoredRow& row) {
        // Every row carries the same names, so the first row's are taken.
        if (all.columns.isEmpty())
            all.columns = columns;
        all.rows.push_back(row);
        return true;
    });
    if (!read)
        return read.failure();
    // An empty table never calls back, so the names are read through CatalogColumns instead.
    if (all.rows.empty()) {
        Result<QStringList> columns = CatalogColumns(catalog);
        if (!columns)
            return columns.failure();
        all.columns = std::move(columns).value();
    }
    return all;
}

Result<std::optional<StoredRow>> FetchRow(const CatalogConnection& catalog, qint64 rowid)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    std::optional<StoredRow> found;
    const Status read = state.value()->query(
        sqlText(QStringLiteral("SELECT %1, * FROM mov WHERE %1 = ?").arg(state.value()->rowid)),
        [&](Binder& bind) { bind.number(rowid); },
        [&](sqlite3_stmt* row) {
            found = rowFrom(row);
            return false;
        });
    if (!read)
        return read.failure();
    return found;
}

Result<std::vector<qint64>> AppendRows(CatalogConnection& catalog, const QStringList& columns,
                                       const std::vector<StoredRow>& rows, RowIds ids)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    RowAppender appender(catalog, columns, ids);
    std::vector<qint64> added;
    added.reserve(rows.size());
    for (const StoredRow& row : rows) {
        // With Keep, the stored row id is appended with the values; otherwise only the values are
        // given, and the table assigns the id. LastRowId reports the id in either case.
        if (Status appended = ids == RowIds::Keep ? appender.Append(row) : appender.Append(row.values); !appended)
            return appended.failure();
        added.push_back(appender.LastRowId());
    }
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return added;
}

Result<WriteOutcome> UpdateRow(CatalogConnection& catalog, qint64 rowid, const std::vector<ColumnValue>& values)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    QStringList assignments;
    for (const ColumnValue& value : values)
        assignments.append(quotedIdentifier(value.column) + QStringLiteral(" = ?"));
    const std::string sql = sqlText(QStringLiteral("UPDATE mov SET %1 WHERE %2 = ?")
                                        .arg(assignments.join(QLatin1String(", ")), state.value()->rowid));
    return changeRow(catalog, rowid, [&](CatalogConnection::State& open) -> Result<int> {
        // With no values the SQL would have an empty SET list and cannot run. Returning 1 skips it
        // and makes an existing row report Done.
        if (values.empty())
            return 1;
        return open.execute(sql, [&](Binder& bind) {
            for (const ColumnValue& value : values)
                bind.value(value.value);
            bind.number(rowid);
        });
    });
}

Result<WriteOutcome> RemoveRow(CatalogConnection& catalog, qint64 rowid)
{
    return changeRow(catalog, rowid, [&](CatalogConnection::State& state) {
        // The DELETE's change count decides the outcome: zero on an existing row gives
        // NoRowChanged.
        return state.execute(sqlText(QStringLiteral("DELETE FROM mov WHERE %1 = ?").arg(state.rowid)),
                             [&](Binder& bind) { bind.number(rowid); });
    });
}

} // namespace selvaro
