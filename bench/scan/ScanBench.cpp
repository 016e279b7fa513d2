// scan_bench [FOLDER]: 100,000 movie files in 2,000 folders on the local disk
// (in FOLDER, default a temporary folder), half of them named by a catalog of
// 50,000 movies. Prints, for runs in this one process:
// - the scan (catalog read read-only, tree walked, new files named and
//   grouped) against a bare recursive walk of the same tree plus reading the
//   catalog's paths;
// - the name rules alone, in names a second;
// - the peak memory of the scan.
#include "scan/KnownMovies.h"
#include "bench/measure/Measure.h"
#include "scan/MovieName.h"
#include "scan/MovieScan.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::bench;

namespace {

// 2,000 folders of 50 files make the 100,000 files; the even-numbered half, 50,000, also goes into
// the catalog.
constexpr int Folders = 2000;
constexpr int FilesPerFolder = 50;

// Four naming styles in turn by file % 4. Styles 0 and 2 fall on even numbers, so they name
// catalog files; 1 and 3 name the new ones. For example, fileName(7, 3) gives "Another Movie 7 3
// (2004) [1080p].avi".
QString fileName(int folder, int file)
{
    switch (file % 4) {
    case 0:
        return QStringLiteral("[电影天堂www.dy2018.com]电影%1之%2BD国语中字.mkv").arg(folder).arg(file);
    case 1:
        return QStringLiteral("The.Movie.%1.Number.%2.2010.1080p.BluRay.x264-GRP.mkv").arg(folder).arg(file);
    case 2:
        return QStringLiteral("影片%1.%2.Film.Title.2019.WEB-DL.2160p.H265.mp4").arg(folder).arg(file);
    default:
        return QStringLiteral("Another Movie %1 %2 (2004) [1080p].avi").arg(folder).arg(file);
    }
}

QString folderName(int folder)
{
    // folder % 20 spreads the 2,000 folders over 20 parents of 100 each; folder 25 lies under 类型5.
    return QStringLiteral("类型%1/Movie.Folder.%2.2015.1080p").arg(folder % 20).arg(folder);
}

bool makeTree(const QString& root, const QString& catalogFolder)
{
    sqlite3* db = nullptr;
    const QString catalog = catalogFolder + QStringLiteral("/tarvio.mdb");
    if (sqlite3_open(QFile::encodeName(catalog).constData(), &db) != SQLITE_OK)
        return false;
    // A bare mov table with the store's column names but no index, filled in one transaction.
    sqlite3_exec(db, "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT);"
                     "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Only ul and name vary; every other column is fixed text.
    sqlite3_prepare_v2(db, "INSERT INTO mov VALUES ('动作', ?, ?, '', '', '2020-01-01', '简介')", -1, &insert, nullptr);
    for (int folder = 0; folder < Folders; ++folder) {
        const QString dir = root + QLatin1Char('/') + folderName(folder);
        if (!QDir().mkpath(dir))
            return false;
        for (int file = 0; file < FilesPerFolder; ++file) {
            const QString name = fileName(folder, file);
            // Each file is created empty and closed at once, so making 100,000 files writes no
            // data.
            const int fd = ::open(QFile::encodeName(dir + QLatin1Char('/') + name).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                return false;
            ::close(fd);
            // Even-numbered files are the ones already in the catalog: 25 per folder.
            if (file % 2 == 0) {
                QString stored = root + QLatin1Char('\\') + folderName(folder) + QLatin1Char('\\') + name;
                // Turns every slash into a backslash, including those in root and between
                // folderName's two levels.
                stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
                stored.replace(0, root.size(), root); // the setting as typed, then backslashes
                const QByteArray ul = stored.toUtf8();
                const QByteArray title = name.toUtf8();
                sqlite3_bind_text(insert, 1, ul.constData(), int(ul.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The tree root is saved as movesnetpath in mediaserver.ini beside tarvio.mdb; makeTree
    // reports success only if this write succeeds.
    return WriteSetting(catalogFolder + QStringLiteral("/mediaserver.ini"), QStringLiteral("设置"),
                        QStringLiteral("movesnetpath"), root)
        .ok();
}

// The baseline: every entry of the tree, and every stored path of the catalog.
qint64 bareWalk(const QByteArray& folder)
{
    // Counts every entry below folder, files and folders alike, skipping . and ..; a folder that
    // cannot be opened counts as 0. For this tree that is 20 parents + 2,000 folders + 100,000
    // files = 102,020.
    qint64 entries = 0;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == '\0' || (entry->d_name[1] == '.' && entry->d_name[2] == '\0')))
            continue;
        ++entries;
        // Recurses on d_type alone, with no stat call per entry.
        if (entry->d_type == DT_DIR)
            entries += bareWalk(folder + '/' + entry->d_name);
    }
    ::closedir(dir);
    return entries;
}

// Steps through every stored path and adds up its length in bytes, so each row's text is fetched.
qint64 readPaths(const QString& catalog)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(catalog).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT ul FROM mov", -1, &select, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(select, 0);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The folder and everything in it are removed when scratch goes out of scope at the end of
    // main.
    QTemporaryDir scratch(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/scan_bench-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/scan_bench-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    const QString root = scratch.filePath(QStringLiteral("share"));
    const QString catalogFolder = scratch.filePath(QStringLiteral("catalog"));
    QDir().mkpath(catalogFolder);
    std::printf("making %d files in %d folders, %d of them in the catalog...\n", Folders * FilesPerFolder, Folders,
                Folders * FilesPerFolder / 2);
    if (!makeTree(root, catalogFolder))
        return 1;
    std::printf("load: %s\n", LoadAverage().trimmed().constData());

    qint64 proposals = 0;
    // One whole scan: reading the catalog, then ScanForNewMovies; only the count of proposals is
    // kept.
    const auto scan = [&] {
        const Result<ScanCatalog> catalog = ReadScanCatalog(catalogFolder, QString::fromLatin1(SystemMountTable));
        ScanOptions options;
        options.movieFolder = catalog.value().movieFolder;
        // A fixed today, so every run of the scan gets the same options.
        options.today = QStringLiteral("2026-12-13");
        const ScanReport report = ScanForNewMovies(options, catalog.value().known, {});
        proposals = qint64(report.movies.size());
    };
    qint64 entries = 0;
    const auto baseline = [&] {
        entries = bareWalk(QFile::encodeName(root));
        // The count stays as walked unless the catalog gave no path bytes, in which case it drops
        // by one; either way, reading the paths is part of the timed baseline.
        entries += readPaths(catalogFolder + QStringLiteral("/tarvio.mdb")) > 0 ? 0 : -1;
    };

    // What no scan can leave out: the titles of the new files (the odd ones).
    QStringList newNames;
    // Odd files only, 25 per folder: the 50,000 names the catalog lacks.
    for (int folder = 0; folder < Folders; ++folder)
        for (int file = 1; file < FilesPerFolder; file += 2)
            newNames.append(fileName(folder, file));
    size_t named = 0;
    const auto nameNewFiles = [&] {
        for (const QString& name : newNames)
            named += size_t(NameMovieFile(name, QString()).name.title.size());
    };

    // Warm the caches once, then alternate.
    baseline();
    scan();
    std::vector<double> scanWall, scanCpu, baseWall, baseCpu, ratios, namingRatios;
    // The three are timed in turn within each of 5 rounds, so a slow spell of the machine hits
    // them alike. Each ratio is taken within its round, and the median of those ratios is printed.
    for (int round = 0; round < 5; ++round) {
        const Timing b = Timed(baseline);
        const Timing s = Timed(scan);
        const Timing n = Timed(nameNewFiles);
        baseWall.push_back(b.wall);
        baseCpu.push_back(b.cpu);
        scanWall.push_back(s.wall);
        scanCpu.push_back(s.cpu);
        ratios.push_back(s.cpu / b.cpu);
        // The scan's processor time against the baseline plus naming the new files alone; 1.0
        // means the scan costs no more than walking, reading paths and naming.
        namingRatios.push_back(s.cpu / (b.cpu + n.cpu));
    }
    std::printf("entries walked: %lld, movies proposed: %lld\n", static_cast<long long>(entries),
                static_cast<long long>(proposals));
    std::printf("baseline (walk + catalog paths): %.1f ms wall, %.1f ms cpu (median of 5)\n", Median(baseWall), Median(baseCpu));
    std::printf("scan:                            %.1f ms wall, %.1f ms cpu (median of 5)\n", Median(scanWall), Median(scanCpu));
    std::printf("scan / baseline: %.2fx cpu (median of per-round ratios), %.2fx wall  [goal <= 1.5x]\n", Median(ratios),
                Median(scanWall) / Median(baseWall));
    std::printf("scan / (baseline + naming the %lld new files alone): %.2fx cpu (median of per-round ratios)  (%zu)\n",
                static_cast<long long>(newNames.size()), Median(namingRatios), named);

    // The name rules alone, on every file name of the tree.
    QStringList names;
    for (int folder = 0; folder < Folders; ++folder)
        for (int file = 0; file < FilesPerFolder; ++file)
            names.append(fileName(folder, file));
    size_t sink = 0;
    // This time all 100,000 names, catalog ones included, go through CleanMovieName.
    const Timing rules = Timed([&] {
        for (const QString& name : names)
            sink += size_t(CleanMovieName(name).title.size());
    });
    // Names a second from milliseconds: 100,000 names in 500 ms give 100000 × 1000 / 500 =
    // 200,000.
    std::printf("name rules: %.0f names/s (cpu), %.0f names/s (wall)  [goal >= 100000]  (%zu)\n",
                double(names.size()) * 1000.0 / rules.cpu, double(names.size()) * 1000.0 / rules.wall, sink);

    // Resets the high-water mark, so VmHWM, the peak resident size Linux reports, covers only what
    // follows; before is the size held just after the reset.
    ResetPeakMemory();
    const long before = StatusKilobytes("VmHWM");
    scan();
    const long peak = StatusKilobytes("VmHWM");
    std::printf("peak memory during a scan: %.1f MB (the process held %.1f MB before it)  [goal < 150 MB]\n",
                double(peak) / 1024.0, double(before) / 1024.0);
    return 0;
}
