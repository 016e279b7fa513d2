#pragma once

#include "CheckFinding.h"
#include "MoviePaths.h"
#include "MovieRecord.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <vector>

namespace selvaro {

// The names the movies give to files in each folder setting, in case-folded
// form: a file in the folder whose name is not here is a stray.
struct NamedFiles
{
    std::array<QSet<QString>, 2> names; // movie folder, picture folder
};

struct CatalogReview
{
    Findings findings; // fields and duplicates
    NamedFiles named;
    qint64 pathCount = 0; // stored paths to check on the file system
    bool cancelled = false;
};

// What the catalog shows without touching the file system: fields, duplicate
// titles, movie files named twice; and what the stray search needs.
CatalogReview ReviewCatalog(const std::vector<MovieRecord>& movies, const PathLocator& locator,
                            const std::atomic_bool& cancel);

// Whether `date` is a real date written yyyy-mm-dd.
bool IsCatalogDate(const QString& date);

} // namespace selvaro
