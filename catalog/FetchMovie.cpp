/*
 * Reads the seven texts of one movie by row id, through the open catalog's statement cache.
 */
#include "catalog/CatalogState.h"

namespace selvaro {

Result<std::optional<MovieRecord>> FetchMovie(const CatalogConnection& catalog, qint64 rowid)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // The row id is reached by state's rowid name, which checkCatalogTable picked, so a table that
    // declares its own rowid column is still matched on its real row id.
    const std::string sql = sqlText(
        QStringLiteral("SELECT type, ul, name, man, page, date, note FROM mov WHERE %1 = ?").arg(state.value()->rowid));
    std::optional<MovieRecord> record;
    const Status read = state.value()->query(
        sql, [&](Binder& bind) { bind.number(rowid); },
        [&](sqlite3_stmt* row) {
            record = MovieRecord{columnText(row, 0), columnText(row, 1), columnText(row, 2), columnText(row, 3),
                                 columnText(row, 4), columnText(row, 5), columnText(row, 6)};
            // A row id matches at most one row, so stepping stops after the first row.
            return false;
        });
    if (!read)
        return read.failure();
    // An empty optional means that no row has this id; this is not a failure.
    return record;
}

} // namespace selvaro
