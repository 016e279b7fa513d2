#pragma once

#include "catalog/CatalogStore.h"
#include "csv/CsvEncoding.h"
#include "transfer/TransferControl.h"

#include <optional>
#include <vector>

namespace selvaro {

struct CsvExportOptions
{
    CsvEncoding encoding = CsvEncoding::Utf8; // UTF-8 with a byte-order mark, or GBK
    // An existing file at the destination is replaced only when the operator
    // confirmed it; otherwise the export fails and leaves it alone. The
    // catalog's own files (its journals, the settings file, backups...) are
    // never replaced, confirmed or not.
    bool replaceExisting = false;
    // Only the rows of these row ids (ascending), as a search shows them;
    // nullopt: every row.
    std::optional<std::vector<qint64>> onlyRows;
};

// Writes every movie (or those of options.onlyRows) in table order to a CSV file: header type,ul,name,man,
// page,date,note and any further columns of mov. Written to a scratch file
// moved into place at the end, so a failed or cancelled export leaves no half
// file. The value is the number of movies written.
Result<qint64> ExportCsv(const CatalogConnection& catalog, const QString& csvFile, const CsvExportOptions& options,
                         const TransferControl& control);

} // namespace selvaro
