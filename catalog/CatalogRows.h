#pragma once

// Whole rows of mov by their row id: every column, the ones this program
// knows and any others the table has, each value exactly as stored. For
// copying, restoring and undoing rows without losing what they hold.
#include "catalog/CatalogStore.h"
#include "catalog/RowAppender.h"
#include "catalog/StoredValue.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace selvaro {

struct StoredRows
{
    QStringList columns; // every column of mov, in table order
    std::vector<StoredRow> rows;
};

// One column's new value, for UpdateRow.
struct ColumnValue
{
    QString column;
    StoredValue value;
};

// The columns of mov, in table order (what SELECT * gives).
Result<QStringList> CatalogColumns(const CatalogConnection& catalog);

// Every row with every column, in table order (row id order).
Result<StoredRows> ReadAllRows(const CatalogConnection& catalog);

// The same, row by row, without holding them all: `row` returns false to
// stop early. `columns` names the values of every row.
Status ForEachRow(const CatalogConnection& catalog,
                  const std::function<bool(const QStringList& columns, const StoredRow& row)>& row);

// The row with this row id, every column, or none.
Result<std::optional<StoredRow>> FetchRow(const CatalogConnection& catalog, qint64 rowid);

// Appends `rows` (values in the order of `columns`; columns not named take
// their defaults) in one transaction, or as a savepoint of the caller's. All
// rows are added or none: a row that the catalog's triggers drop fails the
// whole append with a message saying nothing was added. The value is the row
// id of every new row, in order.
Result<std::vector<qint64>> AppendRows(CatalogConnection& catalog, const QStringList& columns,
                                       const std::vector<StoredRow>& rows, RowIds ids = RowIds::Assign);

// Sets the named columns of one row; every other column keeps its stored
// value. NotFound when no row has the id.
Result<WriteOutcome> UpdateRow(CatalogConnection& catalog, qint64 rowid, const std::vector<ColumnValue>& values);

// Deletes one row. NotFound when no row has the id.
Result<WriteOutcome> RemoveRow(CatalogConnection& catalog, qint64 rowid);

// Column names of a MovieRecord's texts in mov, for UpdateRow.
inline constexpr const char* MovieColumns[] = {"type", "ul", "name", "man", "page", "date", "note"};

} // namespace selvaro
