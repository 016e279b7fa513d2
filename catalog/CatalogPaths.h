#pragma once

// The two path columns of every movie, read and rewritten in bulk: for moving
// the stored paths of a renamed share.
#include "catalog/CatalogStore.h"

#include <optional>
#include <vector>

namespace selvaro {

// The movie files (ul) and picture (page) of one row, as text, with its type
// and title. A column that
// does not hold valid UTF-8 text reads as `readable` false and is never
// rewritten, so its bytes stay exactly as stored.
struct StoredPaths
{
    qint64 rowid = 0;
    QString type;
    QString name;
    QString ul;
    QString page;
    bool ulReadable = true;
    bool pageReadable = true;
};

// Every row's paths, in table order.
Result<std::vector<StoredPaths>> ReadPaths(const CatalogConnection& catalog);

// New path texts for one row, and the texts it must still hold to take them;
// a column without a new text is neither checked nor touched.
struct PathsRewrite
{
    qint64 rowid = 0;
    QString name;
    std::optional<QString> ul;
    std::optional<QString> page;
    QString expectedUl;
    QString expectedPage;
};

// Rewrites the rows in one transaction. Each row changes only while it still
// holds the expected texts; a row that another program changed or removed
// meanwhile stops the whole rewrite, nothing of it stays, and the failure
// names the movie (number 1101, as undo's refusals).
Status RewritePaths(CatalogConnection& catalog, const std::vector<PathsRewrite>& rows);

// The highest row id of mov (where an append lands), or none in an empty table.
Result<std::optional<qint64>> LastRowId(const CatalogConnection& catalog);

} // namespace selvaro
