#pragma once

// Bringing whole catalogs in: columns another catalog has that mov lacks, rows
// appended one by one (RowAppender), and an old-format catalog file replaced
// by a new one with the original kept.
#include "catalog/CatalogStore.h"
#include "catalog/RowAppender.h"
#include "catalog/StoredValue.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvaro {

// Adds to mov every column of `columns` it lacks (names compared without
// regard to case), as TEXT, in the given order. Inside a CatalogTransaction it
// is undone with it.
Status AddMissingColumns(CatalogConnection& catalog, const QStringList& columns);

// Replaces folder/tarvio.mdb, a file in a format the store cannot open, with a
// new catalog that `fill` writes. The new catalog is built whole in a scratch
// folder beside it; then the original is renamed to tarvio.mdb + keptSuffix
// (or keptSuffix.1, .2, ... - an existing file is never replaced) and the new
// catalog moved into its place. When `fill` or any step fails, the folder is
// left as it was. The value is the path the original now has.
Result<QString> ReplaceCatalogFile(const QString& folder, const QString& keptSuffix,
                                   const std::function<Status(CatalogConnection& created)>& fill);

} // namespace selvaro
