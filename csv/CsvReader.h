#pragma once

#include "csv/CsvEncoding.h"
#include "common/Result.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace selvaro {

// One field: nullopt for an empty field without quotes (the writer's NULL);
// "" quoted is an empty text.
using CsvField = std::optional<QString>;
using CsvRecord = std::vector<CsvField>;

// One field as UTF-8 bytes, as ReadCsvFields passes it: valid only during the
// call that receives it; nullopt as for CsvField.
using CsvFieldView = std::optional<std::string_view>;

struct CsvReadOptions
{
    CsvEncoding encoding = CsvEncoding::Utf8;
    const std::atomic_bool* cancel = nullptr; // checked between pieces of the file
    std::function<void(qint64 bytesRead, qint64 fileSize)> progress;
};

struct CsvReadSummary
{
    qint64 records = 0;
    bool stopped = false; // the handler asked to stop, or the read was cancelled
};

// Reads a CSV file (RFC 4180: fields separated by commas, records by CR LF or
// LF, fields with commas, quotes or line breaks in quotes, a quote doubled)
// record by record, without holding more than a piece of it. `record` gets the
// line the record starts on (1-based) and its fields; returning false stops.
// Text that is not CSV (a quote inside an unquoted field, text after a
// closing quote, an unclosed quote, a NUL byte) fails with its line number.
Result<CsvReadSummary> ReadCsv(const QString& filePath, const CsvReadOptions& options,
                               const std::function<bool(qint64 line, CsvRecord&& record)>& record);

// The same reading, with each record's fields as validated UTF-8 bytes (in
// any file encoding), kept exactly: nothing is decoded into QString, which
// suits copying whole files into the catalog. A field starting with U+FEFF
// keeps it; only the file's own byte-order mark is dropped.
Result<CsvReadSummary> ReadCsvFields(const QString& filePath, const CsvReadOptions& options,
                                     const std::function<bool(qint64 line, std::span<const CsvFieldView> record)>& record);

} // namespace selvaro
