// Any bytes as tarvio.mdb: opening it for reading and for the window, the
// listing, fetching every movie and the check's reads end in a clear failure
// or a result, never a crash.
#include "fuzz/FuzzSupport.h"

#include "check/CatalogReview.h"
#include "catalog/CatalogStore.h"
#include "check/CheckSource.h"
#include "paths/LocalPath.h"
#include "check/MoviePaths.h"

#include <QDir>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

constexpr std::chrono::milliseconds BusyTimeout{100};

void readCatalog(const QString& folder, const QString& mounts)
{
    const Result<CatalogConnection> catalog = OpenCatalogForReading(folder, BusyTimeout, mounts);
    if (!catalog)
        return;
    (void)ListTypes(catalog.value());
    const Result<std::vector<MovieSummary>> movies = ListMovies(catalog.value());
    if (!movies)
        return;
    std::size_t fetched = 0;
    for (const MovieSummary& movie : movies.value()) {
        if (++fetched > 200)
            break;
        // A damaged table may list a row that a search by its row id misses
        // (SQLite finds such damage only in an integrity check): the fetch
        // then says the movie is gone, which is all it can say.
        (void)FetchMovie(catalog.value(), movie.rowid);
    }
}

void checkCatalog(const QString& folder, const QString& mounts)
{
    const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(folder);
    if (!input)
        return;
    const CheckInput& loaded = *input.value();
    if (loaded.rowids.size() != loaded.movies.size())
        Fail("the check's movies and row ids differ in number");
    const PathLocator locator(PathResolver(mounts), loaded.movieFolder, loaded.pictureFolder);
    const std::atomic_bool cancel{false};
    (void)ReviewCatalog(loaded.movies, locator, cancel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    StartQt();
    const QString folder = ScratchFolder() + QStringLiteral("/catalog");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString mounts = WriteScratchFile(QStringLiteral("mounts"), {});
    const QByteArrayView bytes(data, qsizetype(size));
    QFile file(folder + QLatin1Char('/') + QLatin1String(CatalogFileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        Fail("cannot write the catalog");
    file.close();

    readCatalog(folder, mounts);
    checkCatalog(folder, mounts);
    // The window's opening may add the name index; the listing then still reads.
    if (const Result<CatalogConnection> opened = OpenCatalog(folder, BusyTimeout, mounts))
        (void)ListMovies(opened.value());
    return 0;
}
