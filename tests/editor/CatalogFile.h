#pragma once

#include "catalog/MovieRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace selvaro::testing {

// The seven texts of a movie, in column order.
QStringList Texts(const MovieRecord& movie);

// Every row of the catalog file's table mov, in table order, as seven texts
// each; read as another program would, without waiting for any lock. Empty
// with `error` set when the file cannot be read.
QList<QStringList> CatalogRows(const QString& catalogPath, QString* error = nullptr);

// A file's bytes as they are on disk; empty when it cannot be read.
QByteArray FileBytes(const QString& path);

} // namespace selvaro::testing
