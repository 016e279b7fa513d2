/*
 * Writes the proposed movies as UTF-8 CSV rows under the catalog's column header. The text is
 * built in memory by CsvWriter and handed once to the sink given by WriteFileDurably.
 */
#include "scan/ProposalCsv.h"

#include "catalog/CatalogRows.h"
#include "csv/CsvWriter.h"
#include "files/DurableFile.h"

#include <cerrno>

namespace selvaro {

Status WriteProposalCsv(const QString& csvFile, const std::vector<ProposedMovie>& movies)
{
    CsvWriter writer(CsvEncoding::Utf8);
    // Without a UTF-8 converter the writer is unusable, so nothing is created and ENOTSUP is
    // returned.
    if (!writer.isValid())
        return Failure{ENOTSUP, QStringLiteral("本机没有 UTF-8 的转换器")};
    const auto produce = [&](const ByteSink& sink) -> Status {
        QStringList header;
        for (const char* column : MovieColumns)
            header.append(QString::fromLatin1(column));
        if (Status written = writer.writeHeader(header); !written)
            return written;
        // Rows get a running number starting at 1, in the order of `movies`.
        qint64 number = 0;
        for (const ProposedMovie& movie : movies) {
            const MovieRecord& r = movie.record;
            if (Status written = writer.write(++number, CsvRecord{r.type, r.ul, r.name, r.man, r.page, r.date, r.note}); !written)
                return written;
        }
        return sink(writer.take());
    };
    DurableWriteOptions writing;
    writing.fileKind = QStringLiteral("CSV 文件");
    // An existing file at csvFile makes the write fail rather than be replaced.
    writing.mustNotExist = true;
    return WriteFileDurably(csvFile, produce, writing);
}

} // namespace selvaro
