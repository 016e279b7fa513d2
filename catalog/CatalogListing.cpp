// ListMovies and ListTypes: the catalog in type order.
//
// The rows are read once, in table order, and gathered by type; only the few
// distinct types are sorted with the collation, then the groups are laid out
// in that order. Sorting every row with a collation call per comparison would
// cost many times the reading itself. The rows are stepped through SQLite
// directly: wrapping every value in a QVariant doubled the listing's time.
#include "CatalogState.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace selvaro {

namespace {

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
    // Every row in table order (row id order).
    const std::string sql =
        sqlText(QStringLiteral("SELECT type, name, date, man, %1 FROM mov ORDER BY %1").arg(state.value()->rowid));

    // Rows in table order, each with its group: one group per distinct type
    // (by its stored bytes). The rows of a group share the group's type string.
    std::unordered_map<std::string, quint32, BytesHash, std::equal_to<>> groupOfType;
    QStringList types;
    std::vector<MovieSummary> rows;
    std::vector<quint32> groupOfRow;
    // Rows taken in together sit together: a row with the type or the date
    // of the row before shares its string.
    std::string lastType;
    quint32 lastGroup = 0;
    std::string lastDate;
    QString lastDateText;
    const Status read = state.value()->query(sql, [](Binder&) {}, [&](sqlite3_stmt* row) {
        const std::string_view typeBytes = columnBytes(row, 0);
        if (rows.empty() || typeBytes != lastType) {
            auto found = groupOfType.find(typeBytes);
            if (found == groupOfType.end()) {
                found = groupOfType.emplace(std::string(typeBytes), quint32(types.size())).first;
                types.append(columnText(row, 0));
            }
            lastType = found->first;
            lastGroup = found->second;
        }
        const std::string_view dateBytes = columnBytes(row, 2);
        if (rows.empty() || dateBytes != lastDate) {
            lastDate = dateBytes;
            lastDateText = columnText(row, 2);
        }
        rows.push_back(MovieSummary{types[lastGroup], columnText(row, 1), lastDateText, columnText(row, 3),
                                    sqlite3_column_int64(row, 4)});
        groupOfRow.push_back(lastGroup);
        return true;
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
    // Moved in place, cycle by cycle: a second vector of every row would
    // double the listing's peak memory.
    std::vector<quint32>& target = groupOfRow;
    for (quint32& group : target)
        group = quint32(next[group]++);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        while (target[i] != i) {
            const std::size_t to = target[i];
            std::swap(rows[i], rows[to]);
            std::swap(target[i], target[to]);
        }
    }
    return rows;
}

Result<QStringList> ListTypes(const CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    // NULL and empty text are separate groups to SQLite but one type here.
    QStringList types;
    bool sawEmpty = false;
    const Status read = state.value()->query("SELECT DISTINCT type FROM mov", [](Binder&) {}, [&](sqlite3_stmt* row) {
        QString type = columnText(row, 0);
        if (type.isEmpty()) {
            if (sawEmpty)
                return true;
            sawEmpty = true;
        }
        types.append(std::move(type));
        return true;
    });
    if (!read)
        return read.failure();

    state.value()->typeOrder.sort(types);
    return types;
}

} // namespace selvaro
