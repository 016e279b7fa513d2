#pragma once

#include "CsvEncoding.h"
#include "Result.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace selvaro {

// One field: nullopt for an empty field without quotes (the writer's NULL);
// "" quoted is an empty text.
using CsvField = std::optional<QString>;
using CsvRecord = std::vector<CsvField>;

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

} // namespace selvaro
