#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro {

struct CatalogFileFormat
{
    enum Kind { Sqlite, Access, Unknown };
    Kind kind = Unknown;
    // For the operator: "SQLite 3（由 SQLite 3.40.1 最后写入）", "Access（Jet 4）"...
    QString description;
};

// Tells from the file's first page what kind of database `file` is, without
// opening it as one. Fails (errno) only when the file cannot be read, and
// for a folder, FIFO, socket or device, which is never opened.
Result<CatalogFileFormat> ReadCatalogFileFormat(const QString& file);

} // namespace selvaro
