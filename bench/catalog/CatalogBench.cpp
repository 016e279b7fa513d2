// Lists a catalog of 100,000 movies through the store and, as the baseline,
// runs the plain listing statements through SQLite's C API on the same file,
// reading every value. Prints the medians and the store/baseline ratios.
//
//   catalog_bench [runs] [movies]
#include "catalog/CatalogStore.h"
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace selvaro;

namespace {

struct Sqlite
{
    sqlite3* handle = nullptr;
    ~Sqlite() { sqlite3_close(handle); }
};

// Steps a statement through the C API, reading every value of every row.
std::size_t stepAll(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            bytes += text ? std::size_t(sqlite3_column_bytes(statement, column)) : 0;
        }
    }
    sqlite3_finalize(statement);
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (const QString error = bench::WriteSampleCatalog(folder.path(), count); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(error));
        return 1;
    }
    // The store opens the written catalog anew, as the window does at every refresh.
    const auto opened = OpenCatalog(folder.path());
    if (!opened) {
        std::fprintf(stderr, "open: %d %s\n", opened.failure().number, qPrintable(opened.failure().description));
        return 1;
    }
    Sqlite baseline;
    if (sqlite3_open_v2(QFile::encodeName(opened.value().filePath()).constData(), &baseline.handle,
                        SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        return 1;
    const CatalogConnection& catalog = opened.value();
    // The movie written halfway through, and its row (rows are written in order).
    const QString middleTitle = bench::SampleMovies(count / 2 + 1).back().name;
    const qint64 middleRow = count / 2 + 1;

    const char* listSql = "SELECT mov.type,mov.name,mov.date From mov ORDER BY type;";
    const char* typeSql = "SELECT mov.type From mov GROUP BY mov.type;";
    std::size_t sink = 0;
    std::vector<double> baseList, storeList, storeListFreed, baseTypes, storeTypes, baseFetch, storeFetch;
    constexpr int fetchesPerRun = 1000;
    for (int run = 0; run <= runs; ++run) {
        const bool warmUp = run == 0;
        const double bl = bench::Milliseconds([&] { sink += stepAll(baseline.handle, listSql); });
        // The listing is timed up to its return; freeing it is the caller's.
        std::optional<Result<std::vector<MovieSummary>>> listed;
        const double sl = bench::Milliseconds([&] { listed.emplace(ListMovies(catalog)); });
        if (!*listed || listed->value().size() != std::size_t(count))
            std::abort();
        sink += listed->value().size();
        listed.reset();
        const double slf = bench::Milliseconds([&] { sink += ListMovies(catalog).value().size(); });
        const double bt = bench::Milliseconds([&] { sink += stepAll(baseline.handle, typeSql); });
        const double st = bench::Milliseconds([&] {
            const auto types = ListTypes(catalog);
            if (!types)
                std::abort();
            sink += types.value().size();
        });
        const QByteArray fetchSql = "SELECT mov.* From mov WHERE (((mov.name)='" + middleTitle.toUtf8() + "'));";
        const double bf = bench::Milliseconds([&] {
            for (int i = 0; i < fetchesPerRun; ++i)
                sink += stepAll(baseline.handle, fetchSql.constData());
        });
        const double sf = bench::Milliseconds([&] {
            for (int i = 0; i < fetchesPerRun; ++i) {
                const auto fetched = FetchMovie(catalog, middleRow);
                if (!fetched || !fetched.value() || fetched.value()->name != middleTitle)
                    std::abort();
                sink += fetched.value()->note.size();
            }
        });
        if (warmUp)
            continue;
        baseList.push_back(bl);
        storeList.push_back(sl);
        storeListFreed.push_back(slf);
        baseTypes.push_back(bt);
        storeTypes.push_back(st);
        baseFetch.push_back(bf * 1000 / fetchesPerRun);
        storeFetch.push_back(sf * 1000 / fetchesPerRun);
    }

    std::printf("catalog of %d movies, %d runs (medians)\n", count, runs);
    std::printf("%-28s %12s %12s %8s\n", "", "baseline", "store", "ratio");
    const auto row = [](const char* what, double base, double store, const char* unit) {
        std::printf("%-28s %9.3f %-2s %9.3f %-2s %7.2fx\n", what, base, unit, store, unit, store / base);
    };
    row("ListMovies (ORDER BY type)", bench::Median(baseList), bench::Median(storeList), "ms");
    row("  with freeing the listing", bench::Median(baseList), bench::Median(storeListFreed), "ms");
    row("ListTypes (GROUP BY type)", bench::Median(baseTypes), bench::Median(storeTypes), "ms");
    // Against the first system's fetch by title: the window now fetches by row id.
    row("FetchMovie (middle row)", bench::Median(baseFetch), bench::Median(storeFetch), "us");
    std::printf("(checksum %zu)\n", sink);
    return 0;
}
