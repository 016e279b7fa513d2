#pragma once

#include "access/AccessReader.h"
#include "catalog/CatalogStore.h"
#include "transfer/TransferControl.h"

namespace selvaro {

// Appends every row of the Access file's table mov to the open catalog in one
// transaction: the seven columns matched by name without regard to case, any
// further column added to mov under its own name. Cancelled or failed, the
// catalog is as it was; so it is when fewer rows could be read than the
// table's definition counts (a damaged or cut-short file), and the failure
// gives both numbers.
Result<ImportReport> ImportAccess(CatalogConnection& catalog, const QString& accessFile,
                                  const AccessReadOptions& options, const TransferControl& control);

// Reads no more of the Access file than its table's definition: fails as
// ImportAccess would when the file cannot be read or has no such table, so a
// caller can find that out before it backs up the catalog.
Status CheckAccessSource(const QString& accessFile, const AccessReadOptions& options);

// Converts folder/tarvio.mdb, an Access file, into an SQLite catalog: every
// row read into a new catalog, the original kept as tarvio.mdb.access (.1, .2
// ... when that name is taken), the new one moved into place. Cancelled or
// failed, the folder is as it was. The report's `read`/`added` count rows; the
// value also names where the original is kept.
struct ConversionReport
{
    ImportReport rows;
    QString keptOriginal;
};
Result<ConversionReport> ConvertAccessCatalog(const QString& folder, const AccessReadOptions& options,
                                              const TransferControl& control);

} // namespace selvaro
