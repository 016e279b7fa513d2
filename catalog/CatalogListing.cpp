// ListMovies and ListTypes: the catalog in type order.
//
// The rows are read once, in table order, and gathered by type; only the few
// distinct types are sorted with the collation, then the groups are laid out
// in that order. Sorting every row with a collation call per comparison would
// cost many times the reading itself. The rows are stepped through SQLite
// directly: wrapping every value in a QVariant doubled the listing's time.
#include "CatalogStatements.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace selvaro {

namespace {

// Every row in table order (rowid order).
constexpr char ListStatement[] = "SELECT type, name, date FROM mov ORDER BY rowid";
constexpr char TypeStatement[] = "SELECT DISTINCT type FROM mov";

// The statement kept in `slot`, prepared on first use.
Result<sqlite3_stmt*> listingStatement(const CatalogConnection::State& state, SqliteStatement& slot,
                                       const char* sql)
{
    if (!slot) {
        auto prepared = SqliteStatement::prepare(sqliteHandle(state.database), sql);
        if (!prepared)
            return prepared.failure();
        slot = std::move(prepared).value();
    }
    return slot.get();
}

std::string_view columnBytes(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

// A column as text; NULL reads as empty text.
QString columnText(sqlite3_stmt* statement, int column)
{
    const std::string_view bytes = columnBytes(statement, column);
    if (bytes.empty())
        return QStringLiteral("");
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Steps `statement` to its end, calling `row` for each row. The statement is
// reset in every case, so no read lock outlives the call.
template <typename RowFunction>
Status stepRows(sqlite3* database, sqlite3_stmt* statement, RowFunction&& row)
{
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    const Failure failure = code == SQLITE_DONE ? Failure{} : lastFailure(database);
    sqlite3_reset(statement);
    if (code != SQLITE_DONE)
        return failure;
    return Succeeded();
}

struct BytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};

} // namespace

Result<std::vector<MovieSummary>> ListMovies(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement = listingStatement(*state.value(), state.value()->listRecordset, ListStatement);
    if (!statement)
        return statement.failure();

    // Rows in table order, each with its group: one group per distinct type
    // (by its stored bytes). The rows of a group share the group's type string.
    std::unordered_map<std::string, quint32, BytesHash, std::equal_to<>> groupOfType;
    QStringList types;
    std::vector<MovieSummary> rows;
    std::vector<quint32> groupOfRow;
    const Status read = stepRows(sqliteHandle(state.value()->database), statement.value(), [&](sqlite3_stmt* row) {
        const std::string_view typeBytes = columnBytes(row, 0);
        auto found = groupOfType.find(typeBytes);
        if (found == groupOfType.end()) {
            found = groupOfType.emplace(std::string(typeBytes), quint32(types.size())).first;
            types.append(columnText(row, 0));
        }
        const quint32 group = found->second;
        rows.push_back(MovieSummary{types[group], columnText(row, 1), columnText(row, 2)});
        groupOfRow.push_back(group);
    });
    if (!read)
        return read.failure();

    // NULL and empty text fall into one group: their bytes are both empty.
    // Stable: groups whose stored bytes differ but read as the same text keep
    // the order in which they first appear.
    std::vector<quint32> order(types.size());
    std::iota(order.begin(), order.end(), 0u);
    const TypeOrder& typeOrder = state.value()->typeOrder;
    std::stable_sort(order.begin(), order.end(),
                     [&](quint32 left, quint32 right) { return typeOrder.less(types[left], types[right]); });

    // Each group's first place in the listing, then every row to its place,
    // keeping table order within the group.
    std::vector<std::size_t> next(types.size(), 0);
    for (const quint32 group : groupOfRow)
        ++next[group];
    std::size_t place = 0;
    for (const quint32 group : order)
        place += std::exchange(next[group], place);
    std::vector<MovieSummary> movies(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        movies[next[groupOfRow[i]]++] = std::move(rows[i]);
    return movies;
}

Result<QStringList> ListTypes(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const auto statement = listingStatement(*state.value(), state.value()->typeRecordset, TypeStatement);
    if (!statement)
        return statement.failure();

    // NULL and empty text are separate groups to SQLite but one type here.
    QStringList types;
    bool sawEmpty = false;
    const Status read = stepRows(sqliteHandle(state.value()->database), statement.value(), [&](sqlite3_stmt* row) {
        QString type = columnText(row, 0);
        if (type.isEmpty()) {
            if (sawEmpty)
                return;
            sawEmpty = true;
        }
        types.append(std::move(type));
    });
    if (!read)
        return read.failure();

    state.value()->typeOrder.sort(types);
    return types;
}

} // namespace selvaro
