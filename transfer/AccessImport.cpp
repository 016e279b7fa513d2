/*
 * Copies the Access catalog table into the SQLite catalog. ImportAccess opens a transaction, makes
 * sure the name index exists, then has copyRows stream the table through ReadAccessTableFields.
 * Its first callback maps the table's columns to catalog columns and prepares a RowAppender; its
 * second appends each row. Any failure, cancellation or short read returns before Commit, so
 * nothing of the import is committed. CheckAccessSource reads only the table definition, and
 * ConvertAccessCatalog runs ImportAccess into a fresh catalog that replaces the Access file.
 */
#include "transfer/AccessImport.h"

#include "catalog/CatalogBulk.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogTransaction.h"

#include <QDir>

namespace selvaro {

namespace {

// The seven catalog columns by their own spelling; other columns as named.
QStringList targetColumns(const QStringList& source)
{
    // Each source name keeps its spelling unless it equals one of MovieColumns ignoring case, so a
    // source column NAME is passed on in the listed spelling name.
    QStringList columns;
    for (const QString& name : source) {
        QString column = name;
        for (const char* known : MovieColumns)
            if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                column = QLatin1String(known);
        columns.append(column);
    }
    return columns;
}

// Reads the Access table into `catalog`, already inside a transaction.
Result<ImportReport> copyRows(CatalogConnection& catalog, const QString& accessFile,
                              const AccessReadOptions& options, const TransferControl& control)
{
    // appender stays empty until the table callback has run, and total is the row count the table
    // definition declares. failed holds a fault raised inside a callback, which can only answer
    // false; it is recognised later by its non-empty description.
    std::optional<RowAppender> appender;
    Failure failed;
    qint64 total = 0;
    ImportReport report;
    AccessReadOptions reading = options;
    // The caller's cancel flag is handed to the reader, so a cancellation can stop the read itself
    // and is not only noticed afterwards.
    reading.cancel = control.cancel;
    // Values go into the catalog as the UTF-8 bytes the reader sent, with no
    // round trip through QString.
    const auto summary = ReadAccessTableFields(
        accessFile, reading,
        {[&](const AccessTableInfo& table) {
             const QStringList columns = targetColumns(table.columns);
             if (Status added = AddMissingColumns(catalog, columns); !added) {
                 failed = added.failure();
                 return false;
             }
             appender.emplace(catalog, columns);
             total = table.rowCount;
             return true;
         },
         [&](std::span<const AccessFieldView> values) {
             if (Status added = appender->AppendTexts(values); !added) {
                 failed = added.failure();
                 return false;
             }
             report.addedRowIds.push_back(appender->LastRowId());
             // Progress goes out every 1000 rows to keep the callback cheap: 2,500 rows report at
             // 1000 and 2000, then once more at the end with done equal to total.
             if (++report.read % 1000 == 0)
                 control.report(report.read, total);
             return true;
         }});
    // The checks run in order: the reader's own failure, then one raised in a callback, then a
    // stop or cancellation, then a short read. Each returns before any commit.
    if (!summary)
        return summary.failure();
    if (!failed.description.isEmpty())
        return failed;
    if (summary.value().stopped || control.cancelled())
        return cancelledFailure();
    // A damaged or cut-short file ends early without an error of its own: the
    // rows it did give are not a catalog, so nothing is kept.
    if (report.read < total)
        return Failure{EIO, QStringLiteral("Access 文件 “%1” 的表 %2 有 %3 行，只读到 %4 行，文件可能已损坏或不完整；"
                                           "没有导入任何电影")
                                .arg(accessFile, options.table)
                                .arg(total)
                                .arg(report.read)};
    // Without a table callback there is no appender, and added stays 0.
    if (appender) {
        report.added = appender->Added();
    }
    // The closing report has done equal to total, so a progress display reaches its end even when
    // read is not a multiple of 1000.
    control.report(report.read, report.read);
    return report;
}

} // namespace

Result<ImportReport> ImportAccess(CatalogConnection& catalog, const QString& accessFile,
                                  const AccessReadOptions& options, const TransferControl& control)
{
    // The transaction starts before the index is made, so the index is created inside it, and
    // every early return below leaves without Commit.
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    // With the rows, or not at all: a refused import leaves the file as it was.
    if (Status indexed = EnsureNameIndex(catalog); !indexed)
        return indexed.failure();
    // After the commit, copied is returned as it is, carrying read, added and the new row ids.
    const Result<ImportReport> copied = copyRows(catalog, accessFile, options, control);
    if (!copied)
        return copied.failure();
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return copied;
}

Status CheckAccessSource(const QString& accessFile, const AccessReadOptions& options)
{
    // Both callbacks answer false at once, so the read goes no further than the table definition.
    // Only a failure of the read matters; a stop counts as success.
    const auto read = ReadAccessTableFields(accessFile, options,
                                            {[](const AccessTableInfo&) { return false; },
                                             [](std::span<const AccessFieldView>) { return false; }});
    if (!read)
        return read.failure();
    return Succeeded();
}

Result<ConversionReport> ConvertAccessCatalog(const QString& folder, const AccessReadOptions& options,
                                              const TransferControl& control)
{
    // The Access file is the catalog file name inside folder. ReplaceCatalogFile builds the new
    // catalog through the callback and keeps the original under the ".access" suffix.
    const QString original = QDir(folder).filePath(QLatin1String(CatalogFileName));
    ConversionReport report;
    const Result<QString> kept =
        ReplaceCatalogFile(folder, QStringLiteral(".access"), [&](CatalogConnection& created) -> Status {
            const Result<ImportReport> copied = ImportAccess(created, original, options, control);
            if (!copied)
                return copied.failure();
            // report is filled by reference inside the callback; when ReplaceCatalogFile fails it
            // is never returned, so partial counts do not escape.
            report.rows = copied.value();
            return Succeeded();
        });
    if (!kept)
        return kept.failure();
    report.keptOriginal = kept.value();
    return report;
}

} // namespace selvaro
