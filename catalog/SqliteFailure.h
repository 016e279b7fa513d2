#pragma once

#include "common/Result.h"

#include <QString>

struct sqlite3;

namespace selvaro {

// The one way a catalog failure is reported: SQLite's primary result code as
// the number, its message as the description, the catalog file named so the
// operator knows which file refused.
Failure catalogFailure(const QString& filePath, int code, const QString& message);

// The failure that the last call on `handle` reported.
Failure catalogFailure(const QString& filePath, sqlite3* handle);

} // namespace selvaro
