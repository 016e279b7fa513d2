#pragma once

// Bringing whole catalogs in: columns another catalog has that mov lacks, and
// an old-format catalog file replaced by a new one with the original kept.
#include "CatalogStore.h"
#include "StoredValue.h"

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

// Appends rows one by one through one prepared statement, for imports of any
// size: the caller holds a CatalogTransaction around it, so all the rows land
// together or none do, and no row is kept in memory.
class RowAppender
{
public:
    // `columns` name the values of every row, in order; they must exist in mov.
    RowAppender(CatalogConnection& catalog, const QStringList& columns);

    Status Append(const std::vector<StoredValue>& values);
    // The same for a row of UTF-8 texts, nullopt for NULL; the bytes are
    // stored as they are.
    Status AppendTexts(std::span<const std::optional<std::string_view>> texts);
    qint64 Added() const { return m_added; }

private:
    template <typename Bind>
    Status append(qsizetype width, Bind&& bind);

    CatalogConnection& m_catalog;
    std::string m_sql;
    qsizetype m_width;
    qint64 m_added = 0;
};

// Replaces folder/tarvio.mdb, a file in a format the store cannot open, with a
// new catalog that `fill` writes. The new catalog is built whole in a scratch
// folder beside it; then the original is renamed to tarvio.mdb + keptSuffix
// (or keptSuffix.1, .2, ... - an existing file is never replaced) and the new
// catalog moved into its place. When `fill` or any step fails, the folder is
// left as it was. The value is the path the original now has.
Result<QString> ReplaceCatalogFile(const QString& folder, const QString& keptSuffix,
                                   const std::function<Status(CatalogConnection& created)>& fill);

} // namespace selvaro
