#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

namespace selvaro {

// Refuses a file that is not an SQLite database or holds no table mov. Only
// reads, so a refused file stays exactly as it was.
Status checkCatalogTable(const QSqlDatabase& database, const QString& filePath);

// Lays the table mov, seven texts per movie, into a newly created file.
Status createCatalogTable(const QSqlDatabase& database, const QString& filePath);

// Removes a file that creating a catalog left empty, so the next start tries
// again rather than refusing a file without a table.
void discardNewCatalogFile(const QString& filePath);

// Adds an index on name to a catalog that has none, so finding a title stays
// fast. A catalog that cannot take it now (read-only, or locked by another
// program) is browsed without it.
Status ensureNameIndex(const QSqlDatabase& database, const QString& filePath);

} // namespace selvaro
