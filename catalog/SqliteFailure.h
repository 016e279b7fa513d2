#pragma once

#include "Result.h"

#include <QString>

class QSqlError;

namespace selvaro {

// A failure as SQLite reported it through Qt: its primary result code as the
// number and its message as the description.
Failure failureFrom(const QSqlError& error);

// The same, with a description that names the catalog file, for failures that
// concern the file as a whole (opening it, its schema).
Failure fileFailure(const QString& filePath, const QSqlError& error);
Failure fileFailure(const QString& filePath, int code, const QString& message);

// Primary SQLite result code of a Qt error (extended codes folded), or
// SQLITE_ERROR when Qt failed before reaching SQLite.
int sqliteCodeOf(const QSqlError& error);

} // namespace selvaro
