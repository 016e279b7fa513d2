#pragma once

#include "catalog/CatalogState.h"

namespace selvaro {

// Refuses a file that is not an SQLite database or holds no table mov, and a
// table whose real row id no name reaches (WITHOUT ROWID, or columns named
// rowid, _rowid_ and oid all declared). Picks the name that reaches the row
// id. Only reads, so a refused file stays exactly as it was.
Status checkCatalogTable(CatalogConnection::State& state);

// Creates a new, empty catalog at filePath: the table mov, seven texts per
// movie, and its name index. The catalog is built whole in a scratch file
// beside it and only then moved into place, so a crash while creating it
// never leaves a file without a table that every later start would refuse.
// A file that appears at filePath meanwhile is kept, never replaced.
Status createCatalogFile(const QString& filePath);

// Adds an index on name to a catalog that has none, so finding a title stays
// fast. A catalog that cannot take it now (read-only, or locked by another
// program) is browsed without it, and a file that belongs to another user is
// never changed by merely opening it.
Status ensureNameIndex(CatalogConnection::State& state);

// Moves `from` to `to` without ever replacing a file at `to` (a rename that
// refuses to replace, or a hard link where the file system has no such
// rename) and without a copy, which a crash could leave half-written. Returns
// 0 or the errno; EEXIST when `to` exists. `from` is gone afterwards.
int moveWithoutReplacing(const QString& from, const QString& to);

} // namespace selvaro
