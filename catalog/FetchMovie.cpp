#include "CatalogState.h"

namespace selvaro {

Result<std::optional<MovieRecord>> FetchMovie(const CatalogConnection& catalog, const QString& title)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // The title is bound, never spliced into the text, so quotes, wildcards
    // and comment marks in it are plain characters. Of several rows with one
    // title, the first in table order counts.
    const std::string sql = sqlText(QStringLiteral("SELECT type, ul, name, man, page, date, note FROM mov "
                                                   "WHERE name = ? ORDER BY %1 LIMIT 1")
                                        .arg(state.value()->rowid));
    std::optional<MovieRecord> record;
    const Status read = state.value()->query(
        sql, [&](Binder& bind) { bind.text(title); },
        [&](sqlite3_stmt* row) {
            record = MovieRecord{columnText(row, 0), columnText(row, 1), columnText(row, 2), columnText(row, 3),
                                 columnText(row, 4), columnText(row, 5), columnText(row, 6)};
            return false;
        });
    if (!read)
        return read.failure();
    return record;
}

Result<std::optional<qint64>> FindMovie(const CatalogConnection& catalog, const QString& title)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const std::string sql = sqlText(
        QStringLiteral("SELECT %1 FROM mov WHERE name = ? ORDER BY %1 LIMIT 1").arg(state.value()->rowid));
    std::optional<qint64> rowid;
    const Status read = state.value()->query(
        sql, [&](Binder& bind) { bind.text(title); },
        [&](sqlite3_stmt* row) {
            rowid = sqlite3_column_int64(row, 0);
            return false;
        });
    if (!read)
        return read.failure();
    return rowid;
}

} // namespace selvaro
