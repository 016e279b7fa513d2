/*
 * Writes the catalog's rows to a CSV file. ExportCsv orders the columns, checks that the encoder
 * exists, then hands produce to WriteFileDurably. produce writes the header, walks every row with
 * ForEachRow, and passes the buffered bytes to the sink in chunks of at least FlushBytes, then the
 * rest at the end. A value CSV cannot carry, a writer fault or a cancellation makes produce fail,
 * so no file is kept. movies counts the exported rows and is the result.
 */
#include "transfer/CsvExport.h"

#include "catalog/CatalogRows.h"
#include "csv/CsvWriter.h"
#include "files/DurableFile.h"

#include <algorithm>

namespace selvaro {

namespace {

// 1 MiB: once the writer's buffer holds this much it is handed to the file, which bounds memory.
// Cancellation and progress are checked only at these flushes.
constexpr qsizetype FlushBytes = 1 << 20;

// The seven first, in their usual order, then the others in table order.
std::vector<int> columnOrder(const QStringList& columns)
{
    // For each of the seven names an exact match wins; otherwise a case-insensitive search keeps
    // the last match. For columns {Name, x, type}, type gives 2 and name gives 0, then the
    // leftover 1 follows, so the order is 2, 0, 1.
    std::vector<int> order;
    for (const char* known : MovieColumns) {
        const qsizetype at = columns.indexOf(QLatin1String(known), 0);
        qsizetype found = at;
        if (found < 0)
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                    found = i;
        if (found >= 0)
            order.push_back(int(found));
    }
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (std::find(order.begin(), order.end(), int(i)) == order.end())
            order.push_back(int(i));
    return order;
}

CsvField fieldOf(const StoredValue& value)
{
    // A NULL becomes an absent field rather than empty text, which keeps NULL distinct from an
    // empty string in what the writer receives.
    if (value.type == StoredValue::Type::Null)
        return std::nullopt;
    return value.toText();
}

// What a CSV file cannot hold as it is stored: bytes (a BLOB) or text that
// is not valid UTF-8, which as text would turn into U+FFFD.
std::optional<QString> notText(const StoredValue& value)
{
    if (value.type == StoredValue::Type::Blob)
        return QStringLiteral("是二进制数据（BLOB），不是文字");
    if (value.type == StoredValue::Type::Text && !QByteArrayView(value.bytes).isValidUtf8())
        return QStringLiteral("不是有效的 UTF-8 文字");
    return std::nullopt;
}

} // namespace

Result<qint64> ExportCsv(const CatalogConnection& catalog, const QString& csvFile, const CsvExportOptions& options,
                         const TransferControl& control)
{
    const Result<QStringList> columns = CatalogColumns(catalog);
    if (!columns)
        return columns.failure();
    const std::vector<int> order = columnOrder(columns.value());

    CsvWriter writer(options.encoding);
    if (!writer.isValid())
        return Failure{ENOTSUP, QStringLiteral("本机没有 %1 的转换器").arg(csvEncodingName(options.encoding))};

    qint64 movies = 0;
    const auto produce = [&](const ByteSink& sink) -> Status {
        QStringList header;
        for (int column : order)
            header.append(columns.value().at(column));
        if (Status written = writer.writeHeader(header); !written)
            return written;
        Failure failed;
        // record is reused for every row, sized to the column count.
        CsvRecord record(order.size());
        const Status read = ForEachRow(catalog, [&](const QStringList&, const StoredRow& row) {
            // binary_search needs onlyRows in ascending order; rows outside it are passed over
            // without being counted.
            if (options.onlyRows
                && !std::binary_search(options.onlyRows->begin(), options.onlyRows->end(), row.rowid))
                return true;
            // movies is counted before the checks, so a fault message gives the row's position
            // among exported movies, for example the 3rd.
            ++movies;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const StoredValue& value = row.values.at(std::size_t(order[i]));
                if (const std::optional<QString> why = notText(value)) {
                    // The title goes into the message only if a column named exactly name exists
                    // and its value is text. A missing column gives indexOf -1, which as size_t
                    // exceeds every row size.
                    const std::size_t title = std::size_t(columns.value().indexOf(QStringLiteral("name")));
                    failed = Failure{EILSEQ, QStringLiteral("第 %1 个电影（行号 %2%3）的“%4”列%5，无法写入 CSV；没有导出任何电影")
                                                 .arg(movies)
                                                 .arg(row.rowid)
                                                 .arg(title < row.values.size() && !notText(row.values[title])
                                                          ? QStringLiteral("，片名 “%1”").arg(row.values[title].toText())
                                                          : QString())
                                                 .arg(columns.value().at(order[i]), *why)};
                    return false;
                }
                record[i] = fieldOf(value);
            }
            if (Status written = writer.write(movies, record); !written) {
                // The writer's failure keeps its number and gains the movie's position. The title
                // shown is the record's third field, empty when absent or NULL.
                failed = Failure{written.failure().number,
                                 QStringLiteral("第 %1 个电影（片名 “%2”）：%3")
                                     .arg(movies)
                                     .arg(record.size() > 2 ? record[2].value_or(QString()) : QString())
                                     .arg(written.failure().description)};
                return false;
            }
            // Cancellation is checked only after a flush, and progress is sent with total 0,
            // meaning unknown.
            if (writer.pending() >= FlushBytes) {
                if (Status flushed = sink(writer.take()); !flushed) {
                    failed = flushed.failure();
                    return false;
                }
                if (control.cancelled())
                    return false;
                control.report(movies, 0);
            }
            return true;
        });
        if (!read)
            return read;
        if (!failed.description.isEmpty())
            return failed;
        // Cancelled: failing here leaves no file behind.
        if (control.cancelled())
            return cancelledFailure();
        // The remaining bytes, fewer than FlushBytes, go out last, and this status is produce's
        // result.
        return sink(writer.take());
    };
    DurableWriteOptions writing;
    writing.fileKind = QStringLiteral("CSV 文件");
    // The export is refused when the destination exists, unless the operator confirmed replacing
    // it. guardedCatalog names the catalog so that its own files are kept from being overwritten.
    writing.mustNotExist = !options.replaceExisting;
    writing.guardedCatalog = catalog.filePath();
    if (Status written = WriteFileDurably(csvFile, produce, writing); !written)
        return written.failure();
    return movies;
}

} // namespace selvaro
