#pragma once

#include "catalog/CatalogStore.h"
#include "csv/CsvEncoding.h"
#include "csv/CsvHeader.h"
#include "transfer/TransferControl.h"

#include <cerrno>

namespace selvaro {

// The failure's number when rows had the wrong number of fields and skipping
// was not chosen, so the window can offer to skip them.
inline constexpr int BadCsvRowsNumber = EBADMSG;

struct CsvImportOptions
{
    CsvEncoding encoding = CsvEncoding::Utf8;
    // Rows with the wrong number of fields: refused and reported, the rest
    // imported. Without it, any such row means nothing is imported.
    bool skipBadRows = false;
    // Header columns that are neither one of the seven nor a column mov has
    // (a typo, often) are added to mov only when the operator asked for
    // them; otherwise the import is refused, naming them.
    bool addColumns = false;
};

// Appends every row of a CSV file to the open catalog in one transaction,
// columns matched by the header row (see MatchCsvHeader); columns the catalog
// lacks are added to mov when options.addColumns says so, else refused. A file that is not CSV, or holds rows with the
// wrong number of fields when skipping was not chosen, imports nothing and
// says on which lines. Cancelled or failed, the catalog is as it was.
Result<ImportReport> ImportCsv(CatalogConnection& catalog, const QString& csvFile, const CsvImportOptions& options,
                               const TransferControl& control);

// Reads no more of the CSV file than its header: fails as ImportCsv would
// when the file cannot be read, is empty or its header is refused, so a
// caller can find that out before it backs up the catalog. The value is the
// header's columns that `catalog` lacks, for the operator to confirm.
Result<QStringList> CheckCsvSource(const CatalogConnection& catalog, const QString& csvFile,
                                   const CsvImportOptions& options);
// The same against the columns `existing` of a catalog (none: a catalog the
// import is about to make).
Result<QStringList> CheckCsvSource(const QStringList& existing, const QString& csvFile, const CsvImportOptions& options);

} // namespace selvaro
