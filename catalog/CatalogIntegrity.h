#pragma once

#include "catalog/CatalogStore.h"

#include <functional>

namespace selvaro {

// How far WholeCatalogMovieCount reads: every page (SQLite's quick check),
// or only what its table rules and a count read.
enum class CatalogCheckDepth { EveryPage, TableOnly };

// Whether an open catalog is whole, as a restore needs it: SQLite's quick
// check finds nothing (EveryPage), and mov holds every column of a movie.
// Its number of movies when it is. `cancelled`, asked now and then while
// the check reads, stops it with SQLITE_INTERRUPT.
Result<qint64> WholeCatalogMovieCount(const CatalogConnection& catalog, CatalogCheckDepth depth = CatalogCheckDepth::EveryPage,
                                      const std::function<bool()>& cancelled = {});

} // namespace selvaro
