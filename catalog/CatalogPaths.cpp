/*
 * Reads every movie's ul and page paths with its row id, title and type, in row id order. Rewrites
 * them row by row inside one CatalogTransaction, each update guarded by the texts the row held
 * when read. pathText marks a column readable only when decoding and re-encoding give back exactly
 * the stored bytes. LastRowId reads the largest row id.
 */
#include "catalog/CatalogPaths.h"

#include "catalog/CatalogState.h"
#include "catalog/CatalogTransaction.h"

namespace selvaro {

namespace {

// A column's text, and whether that text gives back the stored bytes (NULL
// and empty text read as empty).
std::pair<QString, bool> pathText(sqlite3_stmt* statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    // NULL reads as an empty text but counts as exact, so such a column may be rewritten.
    if (type == SQLITE_NULL)
        return {QString(), true};
    const std::string_view bytes = columnBytes(statement, column);
    QString text = textFromUtf8(bytes);
    const QByteArray back = text.toUtf8();
    // Only TEXT can be exact: a BLOB holding the same bytes still reads as not readable, as does
    // text whose decoding does not re-encode to the stored bytes.
    const bool exact = type == SQLITE_TEXT
        && std::string_view(back.constData(), std::size_t(back.size())) == bytes;
    return {std::move(text), exact};
}

} // namespace

Result<std::vector<StoredPaths>> ReadPaths(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    std::vector<StoredPaths> rows;
    const Status read = state.value()->query(
        sqlText(QStringLiteral("SELECT %1, name, ul, page, type FROM mov ORDER BY %1").arg(state.value()->rowid)),
        [](Binder&) {},
        [&](sqlite3_stmt* row) {
            StoredPaths paths;
            paths.rowid = sqlite3_column_int64(row, 0);
            paths.name = columnText(row, 1);
            std::tie(paths.ul, paths.ulReadable) = pathText(row, 2);
            std::tie(paths.page, paths.pageReadable) = pathText(row, 3);
            paths.type = columnText(row, 4);
            rows.push_back(std::move(paths));
            return true;
        });
    if (!read)
        return read.failure();
    return rows;
}

Status RewritePaths(CatalogConnection& catalog, const std::vector<PathsRewrite>& rows)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    CatalogConnection::State& state = *catalog.state();
    // ?3 is the row id. When a new text (?1 or ?2) is NULL, CASE keeps that column as it is and
    // its guard is skipped. Otherwise the row matches only while it still holds ?4 or ?5.
    const std::string sql = sqlText(
        QStringLiteral("UPDATE mov SET ul = CASE WHEN ?1 IS NULL THEN ul ELSE ?1 END, "
                       "page = CASE WHEN ?2 IS NULL THEN page ELSE ?2 END "
                       "WHERE %1 = ?3 AND (?1 IS NULL OR ul = ?4) AND (?2 IS NULL OR page = ?5)")
            .arg(state.rowid));
    const auto bindOptional = [](Binder& bind, const std::optional<QString>& text) -> Binder& {
        return text ? bind.text(*text) : bind.value(StoredValue::null());
    };
    for (const PathsRewrite& row : rows) {
        const Result<int> changed = state.execute(sql, [&](Binder& bind) {
            bindOptional(bind, row.ul);
            bindOptional(bind, row.page);
            bind.number(row.rowid).text(row.expectedUl).text(row.expectedPage);
        });
        if (!changed)
            return changed.failure();
        // Zero changes means the row was removed or its paths differ. Returning here skips Commit,
        // so none of the earlier rewrites is committed.
        if (changed.value() != 1)
            return Failure{1101, QStringLiteral("[%1]电影记录被其他程序改过或删除了，路径没有修改").arg(row.name)};
    }
    return transaction.value().Commit();
}

Result<std::optional<qint64>> LastRowId(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    std::optional<qint64> last;
    const Status read = state.value()->query(
        sqlText(QStringLiteral("SELECT max(%1) FROM mov").arg(state.value()->rowid)), [](Binder&) {},
        [&](sqlite3_stmt* row) {
            // max() over an empty table gives one NULL row, so `last` stays empty.
            if (sqlite3_column_type(row, 0) != SQLITE_NULL)
                last = sqlite3_column_int64(row, 0);
            return false;
        });
    if (!read)
        return read.failure();
    return last;
}

} // namespace selvaro
