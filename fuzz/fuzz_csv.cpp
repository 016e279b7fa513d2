// A CSV file from anywhere: its encoding is detected, its header matched and
// every record read, both as texts (the preview) and as bytes (the import).
// A file the reader accepts, written out again and read back, gives the same
// records, in UTF-8 and, where every character fits, in GBK.
#include "fuzz/FuzzSupport.h"

#include "csv/CsvEncoding.h"
#include "csv/CsvHeader.h"
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

#include <vector>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

// Every input is read twice, once as texts and once as byte views, and both reads must succeed or
// fail together with equal records. Accepted records are then written with CsvWriter in UTF-8 and
// GBK and read back for comparison. Each read keeps at most MaxRecords records, and the round trip
// runs only below that cap, so a cut-off read is never compared with a full rewrite.
constexpr std::size_t MaxRecords = 2000;

std::optional<std::vector<CsvRecord>> readRecords(const QString& path, CsvEncoding encoding)
{
    std::vector<CsvRecord> records;
    CsvReadOptions options;
    options.encoding = encoding;
    const Result<CsvReadSummary> read = ReadCsv(path, options, [&](qint64, CsvRecord&& record) {
        records.push_back(std::move(record));
        // The callback answers false once the 2000th record is held.
        return records.size() < MaxRecords;
    });
    if (!read)
        return std::nullopt;
    return records;
}

// The import's reading, its bytes made texts again.
std::optional<std::vector<CsvRecord>> readFields(const QString& path, CsvEncoding encoding)
{
    std::vector<CsvRecord> records;
    CsvReadOptions options;
    options.encoding = encoding;
    const Result<CsvReadSummary> read = ReadCsvFields(path, options, [&](qint64, std::span<const CsvFieldView> fields) {
        CsvRecord record;
        for (const CsvFieldView& field : fields) {
            // An absent field view becomes nullopt, not an empty text, so absent and empty fields
            // stay distinct when compared with readRecords.
            if (field)
                record.push_back(QString::fromUtf8(field->data(), qsizetype(field->size())));
            else
                record.push_back(std::nullopt);
        }
        records.push_back(std::move(record));
        return records.size() < MaxRecords;
    });
    if (!read)
        return std::nullopt;
    return records;
}

void roundTrip(const std::vector<CsvRecord>& records, CsvEncoding encoding)
{
    CsvWriter writer(encoding);
    if (!writer.isValid())
        Fail("no writer");
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Record numbers handed to the writer count from 1.
        if (!writer.write(qint64(i) + 1, records[i])) {
            if (encoding == CsvEncoding::Utf8)
                Fail("a record read could not be written in UTF-8");
            // A GBK write failure ends the round trip without comparison, since only UTF-8 must
            // hold every record.
            return; // GBK cannot hold every character
        }
    }
    const QString path = WriteScratchFile(QStringLiteral("exported.csv"), writer.take());
    const Result<CsvEncoding> detected = DetectCsvEncoding(path);
    // Detection is only required for UTF-8; the GBK read-back below is given its encoding
    // explicitly.
    if (encoding == CsvEncoding::Utf8 && (!detected || detected.value() != CsvEncoding::Utf8))
        Fail("an export in UTF-8 is not detected as UTF-8");
    const std::optional<std::vector<CsvRecord>> again = readRecords(path, encoding);
    if (!again)
        Fail("an export does not read back");
    if (*again != records)
        Fail("an export reads back other records", csvEncodingName(encoding));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Inputs larger than 64 KiB are skipped.
    if (size > 64 * 1024)
        return 0;
    StartQt();
    const QString path = WriteScratchFile(QStringLiteral("input.csv"), QByteArrayView(data, qsizetype(size)));
    const Result<CsvEncoding> encoding = DetectCsvEncoding(path);
    if (!encoding)
        return 0;
    const std::optional<std::vector<CsvRecord>> records = readRecords(path, encoding.value());
    const std::optional<std::vector<CsvRecord>> fields = readFields(path, encoding.value());
    if (records.has_value() != fields.has_value())
        Fail("the preview and the import disagree on the file");
    if (!records)
        return 0;
    if (*records != *fields)
        Fail("the preview and the import read other records");
    // The header match's result is discarded; it must only not crash, and front() needs the empty
    // check.
    if (!records->empty())
        (void)MatchCsvHeader(records->front(), catalogCsvColumns());
    // At the cap, records may be only a prefix of the file, so no round trip is tried.
    if (records->size() < MaxRecords) {
        roundTrip(*records, CsvEncoding::Utf8);
        roundTrip(*records, CsvEncoding::Gbk);
    }
    return 0;
}
