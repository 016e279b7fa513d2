#pragma once

#include "catalog/CatalogStore.h"
#include "catalog/MovieRecord.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro {

class PathLocator;

// What adding a scan's movies did.
struct ScanAddition
{
    qint64 added = 0;
    std::vector<qint64> addedRowIds; // in the order added, for undo
    // Titles left out: since the scan, a movie of the catalog (another scan's,
    // say) came to name one of their files.
    QStringList alreadyAdded;
};

// Appends `movies` at the end of mov in one transaction: all of them, or
// none when anything fails. The catalog's files are read again inside the
// transaction, so two scans added one after the other never add a movie twice.
Result<ScanAddition> AddScannedMovies(CatalogConnection& catalog, const std::vector<MovieRecord>& movies,
                                      const PathLocator& locator);

// "添加了 N 部新电影", with the titles left out and why.
QString ScanAdditionText(const ScanAddition& addition);

} // namespace selvaro
