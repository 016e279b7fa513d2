#pragma once

#include "check/CheckFinding.h"
#include "check/MoviePaths.h"
#include "catalog/MovieRecord.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <vector>

namespace selvaro {

// The names the movies give to files in each folder setting, compared
// without regard to case: a file in the folder whose name is not here is a
// stray. Kept as hashes, a few bytes a name; two names that share a hash can
// only hide a stray, never report a named file.
class NamedFiles
{
public:
    // Returns the name's key: the hash of its folded spelling.
    size_t Add(int setting, QStringView name);
    // Call once every name is added.
    void Seal();
    bool Names(int setting, const QString& name) const;

private:
    static size_t key(QStringView name);
    std::array<std::vector<size_t>, 2> m_keys; // movie folder, picture folder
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
