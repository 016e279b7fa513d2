/*
 * Imports a CSV file into the catalog and checks one beforehand. ReadCsvFields delivers records in
 * order. The first is the header: MatchCsvHeader matches it against the catalog's columns and
 * yields the columns to add, then a RowAppender is prepared. Every later record is counted, then
 * refused if its field count differs from the header's, or appended. All of it runs in one
 * transaction, committed only when the read finished uncancelled, a header was found and no
 * refused row is left unskipped. CheckCsvSource does the same header match and stops after the
 * first record.
 */
#include "transfer/CsvImport.h"

#include "catalog/CatalogBulk.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogTransaction.h"
#include "csv/CsvHeader.h"
#include "csv/CsvReader.h"

#include <QFileInfo>

namespace selvaro {

namespace {

// How many refused lines a message lists before it only counts them.
constexpr std::size_t ListedLines = 20;

// Lists at most ListedLines refused lines, then a total: with 25 refused, the first 20 are named
// and a last line counts all 25. BadCsvRowsNumber lets the window offer to skip them.
Failure badRowsFailure(const std::vector<RefusedRow>& refused)
{
    QStringList lines;
    for (std::size_t i = 0; i < refused.size() && i < ListedLines; ++i)
        lines.append(QStringLiteral("第 %1 行：%2").arg(refused[i].line).arg(refused[i].why));
    if (refused.size() > ListedLines)
        lines.append(QStringLiteral("……共 %1 行").arg(refused.size()));
    return Failure{BadCsvRowsNumber, QStringLiteral("有 %1 行的字段数与表头不符，没有导入任何电影（可选择跳过这些行）：\n%2")
                               .arg(refused.size())
                               .arg(lines.join(QLatin1Char('\n')))};
}

// An absent field turns into an empty CsvField; the others are decoded from their UTF-8 bytes
// before matching.
Result<CsvHeaderColumns> headerColumns(std::span<const CsvFieldView> record, const QStringList& existing)
{
    CsvRecord header;
    for (const CsvFieldView& field : record)
        header.push_back(field ? CsvField(QString::fromUtf8(field->data(), qsizetype(field->size()))) : CsvField());
    return MatchCsvHeader(header, existing);
}

Failure noHeaderFailure(const QString& csvFile)
{
    return Failure{EINVAL, QStringLiteral("“%1” 是空文件，没有表头").arg(QFileInfo(csvFile).fileName())};
}

} // namespace

Result<QStringList> CheckCsvSource(const CatalogConnection& catalog, const QString& csvFile,
                                   const CsvImportOptions& options)
{
    const Result<QStringList> existing = CatalogColumns(catalog);
    if (!existing)
        return existing.failure();
    return CheckCsvSource(existing.value(), csvFile, options);
}

Result<QStringList> CheckCsvSource(const QStringList& existing, const QString& csvFile, const CsvImportOptions& options)
{
    CsvReadOptions reading;
    reading.encoding = options.encoding;
    std::optional<Result<CsvHeaderColumns>> columns;
    // The callback answers false after the first record, so at most the header is read. A file
    // with no record leaves columns unset, which is reported as an empty file.
    const auto summary = ReadCsvFields(csvFile, reading, [&](qint64, std::span<const CsvFieldView> record) {
        columns = headerColumns(record, existing);
        return false;
    });
    if (!summary)
        return summary.failure();
    if (!columns)
        return noHeaderFailure(csvFile);
    if (!*columns)
        return columns->failure();
    // Success yields the header's columns the catalog lacks, for the operator to confirm.
    return columns->value().added;
}

Result<ImportReport> ImportCsv(CatalogConnection& catalog, const QString& csvFile, const CsvImportOptions& options,
                               const TransferControl& control)
{
    const Result<QStringList> existing = CatalogColumns(catalog);
    if (!existing)
        return existing.failure();
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    // With the rows, or not at all: a refused import leaves the file as it was.
    if (Status indexed = EnsureNameIndex(catalog); !indexed)
        return indexed.failure();

    // appender doubles as the flag that the header has been seen; width is the header's field
    // count, which every data row must match.
    std::optional<RowAppender> appender;
    qsizetype width = 0;
    Failure failed;
    ImportReport report;
    CsvReadOptions reading;
    reading.encoding = options.encoding;
    reading.cancel = control.cancel;
    // Unlike the Access import, progress is handed to the reader rather than reported from this
    // callback.
    reading.progress = control.progress;
    // Fields go into the catalog as the UTF-8 bytes the reader checked, with
    // no round trip through QString.
    const auto summary = ReadCsvFields(csvFile, reading, [&](qint64 line, std::span<const CsvFieldView> record) {
        if (!appender) {
            const Result<CsvHeaderColumns> header = headerColumns(record, existing.value());
            if (!header) {
                failed = header.failure();
                return false;
            }
            // New columns are refused before any column is added, unless the operator asked for
            // them.
            if (!header.value().added.isEmpty() && !options.addColumns) {
                failed = NewCsvColumnsFailure(header.value().added);
                return false;
            }
            const QStringList& columns = header.value().columns;
            if (Status added = AddMissingColumns(catalog, columns); !added) {
                failed = added.failure();
                return false;
            }
            width = columns.size();
            appender.emplace(catalog, columns);
            return true;
        }
        // read counts every data record, refused ones included, but never the header. A header and
        // 10 rows with one short row gives read 10, refused 1, and added 9 when skipping.
        ++report.read;
        if (qsizetype(record.size()) != width) {
            report.refused.push_back(
                {line, QStringLiteral("有 %1 个字段，表头有 %2 个").arg(record.size()).arg(width)});
            return true;
        }
        // Rows are appended as they come; a refusal at the end rolls them back.
        if (Status added = appender->AppendTexts(record); !added) {
            failed = added.failure();
            return false;
        }
        report.addedRowIds.push_back(appender->LastRowId());
        return true;
    });
    if (!summary)
        return summary.failure();
    if (!failed.description.isEmpty())
        return failed;
    if (summary.value().stopped || control.cancelled())
        return cancelledFailure();
    // A file with no record at all leaves no appender and is refused as empty, even after a clean
    // read.
    if (!appender)
        return noHeaderFailure(csvFile);
    // Refused rows fail the whole import only here, after the read, so every such line gets
    // listed; the rows already appended go with the uncommitted transaction.
    if (!report.refused.empty() && !options.skipBadRows)
        return badRowsFailure(report.refused);
    report.added = appender->Added();
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return report;
}

} // namespace selvaro
