/*
 * Serialises findings to CSV bytes in the order given, one record each after a fixed header, and
 * writes them through the durable writer. The CSV is built whole in memory first, so a failure to
 * encode stops before the target file is touched.
 */
#include "check/FindingsCsv.h"

#include "csv/CsvWriter.h"
#include "files/DurableFile.h"

namespace selvaro {

Result<QByteArray> FindingsCsv(const Findings& findings)
{
    CsvWriter writer(CsvEncoding::Utf8);
    if (Status header = writer.writeHeader({QStringLiteral("类别"), QStringLiteral("类型"), QStringLiteral("标题"),
                                            QStringLiteral("路径"), QStringLiteral("说明")});
        !header)
        return header.failure();
    // Pre-incremented, so the first finding is record 1.
    qint64 number = 0;
    for (const Finding& finding : findings) {
        // Fields follow the header's order; the movie index is not written.
        const CsvRecord record{FindingKindName(finding.kind), finding.type, finding.title, finding.path, finding.detail};
        // The first record that fails to encode ends the export with its failure.
        if (Status written = writer.write(++number, record); !written)
            return written.failure();
    }
    return writer.take();
}

Status WriteFindingsCsv(const QString& path, const Findings& findings, bool replaceExisting,
                        const QString& catalogPath)
{
    const Result<QByteArray> csv = FindingsCsv(findings);
    if (!csv)
        return csv.failure();
    DurableWriteOptions options;
    options.fileKind = QStringLiteral("CSV 文件");
    // Without the operator's confirmation, an existing file makes the write fail.
    options.mustNotExist = !replaceExisting;
    options.guardedCatalog = catalogPath;
    return WriteFileDurably(path, csv.value(), options);
}

} // namespace selvaro
