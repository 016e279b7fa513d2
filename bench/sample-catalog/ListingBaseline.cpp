/*
 * Times the catalog's reads through SQLite directly, opened read-only: the full listing and type
 * queries run once, and a single movie's fetch is timed over several runs, giving its median in
 * milliseconds. Each statement's results are stepped through to the end and their text bytes added
 * into a volatile sink, so that no read is left out.
 */
#include "bench/sample-catalog/ListingBaseline.h"

#include "bench/measure/Measure.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace selvaro::bench {
namespace {

constexpr char ListStatement[] = "SELECT type, name, date FROM mov ORDER BY rowid";
constexpr char TypeStatement[] = "SELECT type FROM mov GROUP BY type";
constexpr char FetchStatement[] = "SELECT type, ul, name, man, page, date, note FROM mov WHERE rowid = ?";

// Keeps the compiler from dropping reads whose results nobody uses.
volatile std::size_t Sink = 0;

std::size_t readAll(sqlite3_stmt* statement, int columns)
{
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < columns; ++column) {
            // Asking for the text first makes the byte count that of the text form, as a list
            // would show it.
            sqlite3_column_text(statement, column);
            bytes += std::size_t(sqlite3_column_bytes(statement, column));
        }
    return bytes;
}

} // namespace

void RunListingStatements(const QByteArray& path)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    // Each statement is paired with how many columns it selects: three for the list, one for the
    // types.
    for (const auto& [sql, columns] : {std::pair{ListStatement, 3}, std::pair{TypeStatement, 1}}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
        Sink = Sink + readAll(statement, columns);
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
}

double MedianFetchMilliseconds(const QByteArray& path, qint64 rowid, int runs)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, FetchStatement, -1, &statement, nullptr);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(Milliseconds([&] {
            sqlite3_bind_int64(statement, 1, rowid);
            Sink = Sink + readAll(statement, 7);
            // Resetting lets the same prepared statement run again in the next timed run.
            sqlite3_reset(statement);
        }));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return Median(times);
}

} // namespace selvaro::bench
