#pragma once

#include "catalog/CatalogStore.h"
#include "catalog/MovieRecord.h"
#include "common/Result.h"
#include "paths/LocalPath.h"

#include <QString>

#include <vector>

namespace selvaro {

// A movie to be given a picture made from its video.
struct PictureTarget
{
    qint64 rowid = 0;
    QString title;
    QString page;       // as stored now: empty, or naming a file that is gone
    QString movieFile;  // its first movie file, as stored
    QString movieLocal; // that file on this machine; empty when it cannot be reached
    QString problem;    // why it cannot be reached (the share is not mounted...)
};

// The movies (in the order given) that have no picture, and with
// `alsoMissingFiles` those whose picture file is gone. A movie without a
// movie file is left out. `rowids` name `movies` one for one.
std::vector<PictureTarget> MoviesWithoutPicture(const std::vector<MovieRecord>& movies,
                                                const std::vector<qint64>& rowids, const PathResolver& resolver,
                                                bool alsoMissingFiles);

// The picture folder setting as a local folder to write into, or why not.
Result<QString> LocalPictureFolder(const QString& pictureFolder, const PathResolver& resolver);

// One movie's `page` from `before` to `after`.
struct PageChange
{
    qint64 rowid = 0;
    QString before;
    QString after;
};

// What SetMoviePages did: the changes made, and the movies left as they
// were because another program changed their picture or removed them since
// they were listed.
struct PageChanges
{
    std::vector<PageChange> made;
    std::vector<PageChange> leftAlone;
};

// Sets each movie's `page` to `after` in one transaction, only where it
// still holds `before`; every other column keeps its value. With
// `allOrNothing` (undo, redo) one movie that no longer holds `before`
// changes nothing at all: the value's leftAlone then names it.
Result<PageChanges> SetMoviePages(CatalogConnection& catalog, const std::vector<PageChange>& changes,
                                  bool allOrNothing = false);

} // namespace selvaro
