// The three writes. Each is a single statement, so SQLite runs it as one
// transaction: it is done completely or, on any failure, not at all. Only the
// seven known columns are named, so further columns of mov keep their values.
#include "CatalogStatements.h"

namespace selvaro {

namespace {

constexpr QLatin1String AppendStatement(
    "INSERT INTO mov (type, ul, name, man, page, date, note) VALUES (?, ?, ?, ?, ?, ?, ?)");

// The first row in table order with the title, as FetchMovie finds it.
constexpr QLatin1String OverwriteStatement(
    "UPDATE mov SET type = ?, ul = ?, name = ?, man = ?, page = ?, date = ?, note = ? "
    "WHERE rowid = (SELECT rowid FROM mov WHERE name = ? ORDER BY rowid LIMIT 1)");
constexpr QLatin1String RemoveStatement(
    "DELETE FROM mov "
    "WHERE rowid = (SELECT rowid FROM mov WHERE name = ? ORDER BY rowid LIMIT 1)");

void bindRecord(QSqlQuery& query, const MovieRecord& record)
{
    query.bindValue(0, boundText(record.type));
    query.bindValue(1, boundText(record.ul));
    query.bindValue(2, boundText(record.name));
    query.bindValue(3, boundText(record.man));
    query.bindValue(4, boundText(record.page));
    query.bindValue(5, boundText(record.date));
    query.bindValue(6, boundText(record.note));
}

// Runs a write and tells how many rows it changed.
Result<int> runWrite(QSqlQuery& query)
{
    const bool done = query.exec();
    const Failure failure = done ? Failure{} : failureFrom(query.lastError());
    const int changed = done ? query.numRowsAffected() : 0;
    query.finish();
    if (!done)
        return failure;
    return changed;
}

} // namespace

Status AppendMovie(const CatalogConnection& catalog, const MovieRecord& record)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement = preparedStatement(*state.value(), state.value()->appendStatement, AppendStatement);
    if (!statement)
        return statement.failure();
    bindRecord(*statement.value(), record);
    const Result<int> written = runWrite(*statement.value());
    if (!written)
        return written.failure();
    return Succeeded();
}

Result<bool> OverwriteMovie(const CatalogConnection& catalog, const QString& title, const MovieRecord& record)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement =
        preparedStatement(*state.value(), state.value()->overwriteStatement, OverwriteStatement);
    if (!statement)
        return statement.failure();
    bindRecord(*statement.value(), record);
    statement.value()->bindValue(7, boundText(title));
    const Result<int> written = runWrite(*statement.value());
    if (!written)
        return written.failure();
    return written.value() > 0;
}

Result<bool> RemoveMovie(const CatalogConnection& catalog, const QString& title)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement = preparedStatement(*state.value(), state.value()->removeStatement, RemoveStatement);
    if (!statement)
        return statement.failure();
    statement.value()->bindValue(0, boundText(title));
    const Result<int> written = runWrite(*statement.value());
    if (!written)
        return written.failure();
    return written.value() > 0;
}

} // namespace selvaro
