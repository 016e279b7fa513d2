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
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

namespace selvaro {

namespace {

// Every row in table order (rowid order).
constexpr char ListStatement[] = "SELECT type, name, date FROM mov ORDER BY rowid";
constexpr char TypeStatement[] = "SELECT type FROM mov GROUP BY type";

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

    // One group per distinct type (by its stored bytes), rows of a group in
    // table order. The rows of a group share the group's type string.
    std::unordered_map<std::string, qsizetype, BytesHash, std::equal_to<>> groupOfType;
    QStringList types;
    std::vector<std::vector<MovieSummary>> groups;
    std::size_t count = 0;
    const Status read = stepRows(sqliteHandle(state.value()->database), statement.value(), [&](sqlite3_stmt* row) {
        const std::string_view typeBytes = columnBytes(row, 0);
        auto found = groupOfType.find(typeBytes);
        if (found == groupOfType.end()) {
            found = groupOfType.emplace(std::string(typeBytes), qsizetype(groups.size())).first;
            types.append(columnText(row, 0));
            groups.emplace_back();
        }
        const qsizetype group = found->second;
        groups[group].push_back(MovieSummary{types[group], columnText(row, 1), columnText(row, 2)});
        ++count;
    });
    if (!read)
        return read.failure();

    // NULL and empty text fall into one group: their bytes are both empty.
    std::vector<qsizetype> order(types.size());
    for (qsizetype i = 0; i < types.size(); ++i)
        order[i] = i;
    const TypeOrder& typeOrder = state.value()->typeOrder;
    // Stable: groups whose stored bytes differ but read as the same text keep
    // the order in which they first appear.
    std::stable_sort(order.begin(), order.end(),
              [&](qsizetype left, qsizetype right) { return typeOrder.less(types[left], types[right]); });

    std::vector<MovieSummary> movies;
    movies.reserve(count);
    for (const qsizetype group : order)
        std::move(groups[group].begin(), groups[group].end(), std::back_inserter(movies));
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
