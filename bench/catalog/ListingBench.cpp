// Times reading the window's listing of a large catalog against the listing
// statements run straight through SQLite, alternately in one process, on
// this thread's processor time: the quickest way to see what a change to the
// listing buys, and to profile it alone.
//
//   listing_bench [--cache DIR] [runs] [movies]      default: 7 runs, 1000000
//
// The catalog is the one editor_bench makes (generated once into DIR,
// default bench-cache beside the program's bin folder), read read-only.
#include "catalog/CatalogStore.h"
#include "editor/LargeBlocks.h"
#include "bench/sample-catalog/ListingBaseline.h"
#include "bench/measure/Measure.h"
#include "catalog/MovieListing.h"
#include "bench/sample-catalog/SampleCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace selvaro;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ReturnLargeBlocksWhenFreed(); // as the window has it
    QStringList args = app.arguments().mid(1);
    QString cacheRoot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-cache"));
    if (args.size() >= 2 && args.front() == QStringLiteral("--cache")) {
        cacheRoot = args.at(1);
        args = args.mid(2);
    }
    const int runs = args.size() > 0 ? std::max(1, args.at(0).toInt()) : 7;
    const int movies = args.size() > 1 ? std::max(2, args.at(1).toInt()) : 1000000;

    QString error;
    const QString folder = bench::CachedSampleCatalog(cacheRoot, movies, error);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "cannot make the catalog: %s\n", qPrintable(error));
        return 1;
    }
    const auto opened = OpenCatalogForReading(folder);
    if (!opened) {
        std::fprintf(stderr, "open: %d %s\n", opened.failure().number, qPrintable(opened.failure().description));
        return 1;
    }
    const QByteArray path = QFile::encodeName(opened.value().filePath());

    std::vector<double> baseline, listing, listingWall;
    std::size_t sink = 0;
    for (int run = 0; run <= runs; ++run) {
        const bench::Timing base = bench::Timed([&] { bench::RunListingStatements(path); });
        std::size_t size = 0;
        const bench::Timing read = bench::Timed([&] {
            bench::MarkTime("listing from");
            const auto listed = ReadListing(opened.value());
            if (!listed)
                std::abort();
            size = listed.value()->Size();
            bench::MarkTime("listing to");
        });
        if (size != std::size_t(movies))
            std::abort();
        sink += size;
        if (run == 0)
            continue; // warming up the file's pages
        baseline.push_back(base.cpu);
        listing.push_back(read.cpu);
        listingWall.push_back(read.wall);
        std::printf("run %d: baseline %.0f ms, listing %.0f ms (%.2fx)\n", run, base.cpu, read.cpu, read.cpu / base.cpu);
    }
    const double base = bench::Median(baseline);
    const double read = bench::Median(listing);
    std::printf("%d movies, %d runs, medians of this thread's processor time: baseline %.0f ms, listing %.0f ms "
                "(%.0f ms wall), %.2fx (checksum %zu)\n",
                movies, runs, base, read, bench::Median(listingWall), read / base, sink);
    return 0;
}
