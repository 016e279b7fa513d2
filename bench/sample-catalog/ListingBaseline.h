#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace selvaro::bench {

// What the window's work is measured against: the same statements run
// straight through SQLite's C API.

// Opens the catalog at `path` read-only, reads the listing (type, title and
// date of every movie) and the type list to their ends, and closes it.
void RunListingStatements(const QByteArray& path);

// The median time in milliseconds of one fetch of the movie of `rowid`, over
// `runs` runs on one open connection with the statement prepared.
double MedianFetchMilliseconds(const QByteArray& path, qint64 rowid, int runs);

} // namespace selvaro::bench
