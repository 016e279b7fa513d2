#include "CatalogStatements.h"

namespace selvaro {

namespace {

// The title is bound, never spliced into the text, so quotes, wildcards and
// comment marks in it are plain characters. Of several rows with one title,
// the first in table order counts.
constexpr QLatin1String FetchStatement(
    "SELECT type, ul, name, man, page, date, note FROM mov "
    "WHERE name = ? ORDER BY rowid LIMIT 1");

} // namespace

Result<std::optional<MovieRecord>> FetchMovie(const CatalogConnection& catalog, const QString& title)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement = preparedStatement(*state.value(), state.value()->fetchStatement, FetchStatement);
    if (!statement)
        return statement.failure();
    QSqlQuery& query = *statement.value();
    query.bindValue(0, boundText(title));
    if (!query.exec())
        return failureFrom(query.lastError());

    std::optional<MovieRecord> record;
    if (query.next()) {
        record = MovieRecord{textOf(query.value(0)), textOf(query.value(1)), textOf(query.value(2)),
                             textOf(query.value(3)), textOf(query.value(4)), textOf(query.value(5)),
                             textOf(query.value(6))};
    } else if (query.lastError().isValid()) {
        const Failure failure = failureFrom(query.lastError());
        query.finish();
        return failure;
    }
    // Ends the read, so the catalog is not left locked for the media server.
    query.finish();
    return record;
}

} // namespace selvaro
