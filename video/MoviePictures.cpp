/*
 * Finds the catalog movies that need a picture taken from their video, resolves the folder
 * pictures go into, and writes the chosen picture names back. MoviesWithoutPicture turns catalog
 * rows into PictureTarget values, resolving each movie's first file through the PathResolver.
 * LocalPictureFolder resolves the picture folder setting the same way. SetMoviePages later stores
 * each name in one transaction, comparing against the `page` captured in the target so that edits
 * made meanwhile are kept.
 */
#include "video/MoviePictures.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogTransaction.h"

#include <QFileInfo>

namespace selvaro {

namespace {

// The stored file list is ';'-separated and blank pieces are skipped, so "; a.mkv ;b.avi" gives
// "a.mkv"; a list with no name gives an empty string.
QString firstMovieFile(const QString& files)
{
    for (const QStringView piece : QStringView(files).split(QLatin1Char(';'))) {
        if (!piece.trimmed().isEmpty())
            return piece.trimmed().toString();
    }
    return {};
}

// Empty for every other kind, which callers read as there being nothing to report.
QString unreachable(const StoredPathPlace& place)
{
    switch (place.kind) {
    case StoredPathPlace::Kind::ShareNotMounted:
        return QStringLiteral("共享 %1 在本机没有挂载").arg(place.share);
    case StoredPathPlace::Kind::Unusable:
        return QStringLiteral("路径在本机无法使用");
    default:
        return {};
    }
}

} // namespace

std::vector<PictureTarget> MoviesWithoutPicture(const std::vector<MovieRecord>& movies,
                                                const std::vector<qint64>& rowids, const PathResolver& resolver,
                                                bool alsoMissingFiles)
{
    std::vector<PictureTarget> targets;
    for (std::size_t i = 0; i < movies.size() && i < rowids.size(); ++i) {
        const MovieRecord& movie = movies[i];
        if (!movie.page.trimmed().isEmpty()) {
            if (!alsoMissingFiles)
                continue;
            // Only here, with alsoMissingFiles, is a stored picture checked on disk; a path the
            // resolver cannot place locally counts as present.
            const StoredPathPlace picture = resolver.Resolve(movie.page.trimmed());
            // A picture on a share that is not mounted may well be there.
            if (picture.local.isEmpty() || QFileInfo::exists(picture.local))
                continue;
        }
        // The untrimmed stored page is kept, since SetMoviePages compares it exactly with the
        // catalog value.
        PictureTarget target{rowids[i], movie.name, movie.page, firstMovieFile(movie.ul), {}, {}};
        if (target.movieFile.isEmpty())
            continue;
        const StoredPathPlace place = resolver.Resolve(target.movieFile);
        target.movieLocal = place.local;
        // A movie whose file cannot be reached is still listed, carrying the reason, so the
        // operator sees it.
        target.problem = unreachable(place);
        targets.push_back(std::move(target));
    }
    return targets;
}

Result<QString> LocalPictureFolder(const QString& pictureFolder, const PathResolver& resolver)
{
    if (pictureFolder.trimmed().isEmpty())
        return Failure{ENOENT, QStringLiteral("没有设置图片文件夹（imagenetpath），不知道把图片放在哪里")};
    const StoredPathPlace place = resolver.Resolve(pictureFolder.trimmed());
    if (place.local.isEmpty())
        return Failure{EHOSTUNREACH,
                       QStringLiteral("图片文件夹 %1 在本机无法访问：%2").arg(pictureFolder, unreachable(place))};
    if (!QFileInfo(place.local).isDir())
        return Failure{ENOENT, QStringLiteral("图片文件夹 %1（本机 %2）不存在").arg(pictureFolder, place.local),
                       FailureNumber::Errno};
    return place.local;
}

Result<PageChanges> SetMoviePages(CatalogConnection& catalog, const std::vector<PageChange>& changes,
                                  bool allOrNothing)
{
    Result<CatalogTransaction> transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    PageChanges done;
    for (const PageChange& change : changes) {
        const Result<std::optional<MovieRecord>> movie = FetchMovie(catalog, change.rowid);
        if (!movie)
            return movie.failure();
        // A movie removed since it was listed, or whose page now differs in any character, is not
        // written.
        if (!movie.value() || movie.value()->page != change.before) {
            done.leftAlone.push_back(change);
            if (allOrNothing)
                return PageChanges{{}, done.leftAlone}; // the transaction rolls back
            continue;
        }
        const Result<WriteOutcome> written =
            UpdateRow(catalog, change.rowid, {ColumnValue{QStringLiteral("page"), StoredValue::text(change.after)}});
        if (!written)
            return written.failure();
        // Any outcome other than Done leaves the movie as it was and is reported that way.
        if (written.value() == WriteOutcome::Done)
            done.made.push_back(change);
        else
            done.leftAlone.push_back(change);
    }
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return done;
}

} // namespace selvaro
