#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

namespace selvaro {

// Refuses a file that is not an SQLite database or holds no table mov. Only
// reads, so a refused file stays exactly as it was.
Status checkCatalogTable(const QSqlDatabase& database, const QString& filePath);

// Creates a new, empty catalog at filePath: the table mov, seven texts per
// movie, and its name index. The catalog is built whole in a scratch file
// beside it and only then moved into place, so a crash while creating it
// never leaves a file without a table that every later start would refuse.
// A file that appears at filePath meanwhile is kept, never replaced.
Status createCatalogFile(const QString& filePath);

// Adds an index on name to a catalog that has none, so finding a title stays
// fast. A catalog that cannot take it now (read-only, or locked by another
// program) is browsed without it.
Status ensureNameIndex(const QSqlDatabase& database, const QString& filePath);

} // namespace selvaro
