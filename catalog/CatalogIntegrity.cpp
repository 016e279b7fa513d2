/*
 * Checks that a catalog is usable and counts its movies. At EveryPage depth SQLite's quick_check
 * runs first. Next, mov must declare every name in MovieColumns, and only then are its rows
 * counted. A CancelHandler lives for the whole call, so `cancelled` can interrupt any of these
 * statements.
 */
#include "catalog/CatalogIntegrity.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogState.h"

namespace selvaro {

namespace {

int askCancelled(void* cancelled)
{
    // A nonzero return makes SQLite abandon the statement it is running.
    return (*static_cast<const std::function<bool()>*>(cancelled))() ? 1 : 0;
}

// Asks `cancelled` every few thousand steps of SQLite's machine while it lives.
class CancelHandler
{
public:
    // The const_cast is needed only because SQLite takes a void*. The function object is the
    // caller's own and outlives this handler.
    CancelHandler(sqlite3* handle, const std::function<bool()>& cancelled) : m_handle(handle)
    {
        if (cancelled)
            sqlite3_progress_handler(m_handle, 4096, &askCancelled, const_cast<std::function<bool()>*>(&cancelled));
    }
    // The destructor unregisters the handler, so later statements on the connection never call a
    // function object that is gone.
    ~CancelHandler() { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    CancelHandler(const CancelHandler&) = delete;
    CancelHandler& operator=(const CancelHandler&) = delete;

private:
    sqlite3* m_handle;
};

} // namespace

Result<qint64> WholeCatalogMovieCount(const CatalogConnection& catalog, CatalogCheckDepth depth,
                                      const std::function<bool()>& cancelled)
{
    const Result<CatalogConnection::State*> opened = openState(catalog);
    if (!opened)
        return opened.failure();
    CatalogConnection::State& state = *opened.value();
    const CancelHandler cancel(state.handle.get(), cancelled);

    if (depth == CatalogCheckDepth::EveryPage) {
        QString verdict;
        // quick_check(1) reports at most one problem, and its first row is "ok" when there is
        // none; the callback returns false after that first row.
        const Status checked = state.query(
            "PRAGMA quick_check(1)", [](Binder&) {},
            [&](sqlite3_stmt* row) {
                verdict = columnText(row, 0);
                return false;
            });
        if (!checked)
            return checked.failure();
        if (verdict != QLatin1String("ok"))
            return state.failure(SQLITE_CORRUPT, verdict);
    }

    QStringList declared;
    const Status read = state.query(
        "SELECT lower(name) FROM pragma_table_info('mov')", [](Binder&) {},
        [&](sqlite3_stmt* row) {
            declared.append(columnText(row, 0));
            return true;
        });
    if (!read)
        return read.failure();
    QStringList missing;
    for (const char* column : MovieColumns)
        if (!declared.contains(QLatin1String(column)))
            missing << QLatin1String(column);
    // All missing columns are named together, joined into one message.
    if (!missing.isEmpty())
        return state.failure(SQLITE_ERROR, QStringLiteral("表 mov 缺少列 %1").arg(missing.join(QStringLiteral("、"))));

    qint64 movies = 0;
    // Runs only when every expected column exists; a single row with the count is read, then
    // reading stops.
    const Status counted = state.query(
        "SELECT count(*) FROM mov", [](Binder&) {},
        [&](sqlite3_stmt* row) {
            movies = sqlite3_column_int64(row, 0);
            return false;
        });
    if (!counted)
        return counted.failure();
    return movies;
}

} // namespace selvaro
