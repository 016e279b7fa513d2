// Lays out 100,000 movies with two movie files and a picture each on the
// local disk, with a catalog folder as an operator has it (tarvio.mdb and a
// mediaserver.ini whose two folder settings are shares), behind a mount table
// that shows the two folders as those shares.
//
// Time: the whole catalog check against, as the baseline, a bare loop that
// stats the same (already resolved) paths. Both run warm, in turns, in this
// one process, the check on the movies as selvaro-catalog check loads them.
// Prints the medians and their ratio, on the wall clock and in processor time.
//
// Memory: the check's peak as a user meets it, measured in a process of its
// own that does what selvaro-catalog check does (load the catalog and the
// settings, check) and nothing else: this process's own stat paths and
// timings stay out of the figure.
//
//   check_bench [runs] [movies]
#include "check/CatalogCheck.h"
#include "catalog/CatalogStore.h"
#include "check/CheckSource.h"
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace selvaro;

namespace {

const QByteArray JpegHeader("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
const QString MovieShare = QStringLiteral(R"(\\bench\movies)");
const QString PictureShare = QStringLiteral(R"(\\bench\pictures)");
const char PeakMode[] = "--peak-of-check";

bool writeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// User (or with `system`, system) time of the whole process so far.
double cpuMilliseconds(bool system = false)
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const timeval& t = system ? usage.ru_stime : usage.ru_utime;
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

class Counter final : public CheckListener
{
public:
    void Found(Findings findings) override { found += qint64(findings.size()); }
    void Progress(qint64, qint64) override {}
    qint64 found = 0;
};

struct BenchMovie
{
    QString files[2];
    QString picture;
};

BenchMovie benchMovie(int i)
{
    return {{QStringLiteral("影片%1-上.avi").arg(i), QStringLiteral("影片%1-下.mkv").arg(i)}, QStringLiteral("海报%1.jpg").arg(i)};
}

MovieRecord catalogMovie(int i)
{
    const BenchMovie movie = benchMovie(i);
    return MovieRecord{QStringLiteral("类型%1").arg(i % 30),
                       MovieShare + '\\' + movie.files[0] + ';' + MovieShare + '\\' + movie.files[1],
                       QStringLiteral("影片名称第%1部").arg(i),
                       {},
                       PictureShare + '\\' + movie.picture,
                       QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0')),
                       {}};
}

// In the child: what selvaro-catalog check does, then its memory figures.
int peakOfCheck(const QString& catalogFolder, const QString& mountTable)
{
    const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(catalogFolder);
    if (!input) {
        std::fprintf(stderr, "%s\n", qPrintable(input.failure().description));
        return 1;
    }
    const long loadedKb = bench::StatusKilobytes("VmRSS");
    CheckOptions options;
    options.mountTable = mountTable;
    Counter counter;
    const std::atomic_bool cancel{false};
    const CheckSummary summary = RunCheck(input.value(), options, counter, cancel);
    std::printf("%ld %ld %lld %lld\n", bench::StatusKilobytes("VmHWM"), loadedKb,
                static_cast<long long>(summary.present), static_cast<long long>(counter.found));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], PeakMode) == 0)
        return peakOfCheck(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    const auto failed = [](const char* what) {
        std::fprintf(stderr, "failed: %s\n", what);
        return 1;
    };
    QTemporaryDir folder;
    if (!folder.isValid())
        return failed("temporary folder");
    const QDir root(folder.path());
    if (!root.mkpath("movies") || !root.mkpath("pictures") || !root.mkpath("catalog"))
        return failed("folders");
    const QString mountTable = root.filePath("mounts");
    if (!writeFile(QFile::encodeName(mountTable),
                   "//bench/movies " + QFile::encodeName(root.filePath("movies")) + " cifs rw 0 0\n"
                   "//bench/pictures " + QFile::encodeName(root.filePath("pictures")) + " cifs rw 0 0\n"))
        return failed("mount table");

    std::fprintf(stderr, "laying out %d movies...\n", count);
    std::vector<QByteArray> localPaths;
    localPaths.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        const BenchMovie movie = benchMovie(i);
        for (const QString& name : movie.files) {
            localPaths.push_back(QFile::encodeName(root.filePath("movies/" + name)));
            if (!writeFile(localPaths.back(), "movie"))
                return failed(localPaths.back().constData());
        }
        localPaths.push_back(QFile::encodeName(root.filePath("pictures/" + movie.picture)));
        if (!writeFile(localPaths.back(), JpegHeader))
            return failed(localPaths.back().constData());
    }
    const QString catalogFolder = root.filePath("catalog");
    if (const QString error = bench::WriteCatalog(catalogFolder, count, catalogMovie); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString settings = QDir(catalogFolder).filePath(QString::fromUtf8(SettingsFileName));
    const QString section = QString::fromUtf8(SettingsSection);
    if (!WriteSetting(settings, section, QString::fromUtf8(MovieFolderKey), MovieShare)
        || !WriteSetting(settings, section, QString::fromUtf8(PictureFolderKey), PictureShare))
        return failed("settings file");

    // The memory first, while the files are fresh in no process's memory.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(PeakMode), catalogFolder, mountTable});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the check's own process failed: %s\n", child.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> peak = child.readAllStandardOutput().trimmed().split(' ');
    if (peak.size() != 4)
        return failed("the check's own process said nothing");

    const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(catalogFolder);
    if (!input) {
        std::fprintf(stderr, "%s\n", qPrintable(input.failure().description));
        return 1;
    }
    CheckOptions options;
    options.mountTable = mountTable;
    const std::atomic_bool cancel{false};
    std::vector<double> checkMs;
    std::vector<double> loopMs;
    std::vector<double> checkCpuMs; // user and system time of all the check's threads
    std::vector<double> loopCpuMs;
    std::vector<double> checkSystemMs;
    qint64 found = -1;
    qint64 present = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches
        std::size_t regular = 0;
        const double loopCpuBefore = cpuMilliseconds() + cpuMilliseconds(true);
        const double loop = bench::Milliseconds([&] {
            struct stat info {};
            for (const QByteArray& path : localPaths)
                regular += ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
        });
        const double loopCpu = cpuMilliseconds() + cpuMilliseconds(true) - loopCpuBefore;
        Counter counter;
        CheckSummary summary;
        const double userBefore = cpuMilliseconds(), systemBefore = cpuMilliseconds(true);
        const double check = bench::Milliseconds([&] { summary = RunCheck(input.value(), options, counter, cancel); });
        const double user = cpuMilliseconds() - userBefore, system = cpuMilliseconds(true) - systemBefore;
        if (regular != localPaths.size() || summary.present != qint64(localPaths.size()))
            std::fprintf(stderr, "unexpected: %zu regular, %lld present\n", regular, static_cast<long long>(summary.present));
        found = counter.found;
        present = summary.present;
        if (run == 0)
            continue;
        loopMs.push_back(loop);
        checkMs.push_back(check);
        checkCpuMs.push_back(user + system);
        checkSystemMs.push_back(system);
        loopCpuMs.push_back(loopCpu);
    }

    const double loop = bench::Median(loopMs);
    const double check = bench::Median(checkMs);
    std::printf("movies %d, paths %zu, present %lld, findings %lld, runs %d, load average %s\n", count,
                localPaths.size(), static_cast<long long>(present), static_cast<long long>(found), runs,
                bench::LoadAverage().constData());
    std::printf("bare stat loop   %9.1f ms\n", loop);
    std::printf("whole check      %9.1f ms   ratio %.2f (goal <= 1.50)\n", check, check / loop);
    // On a loaded machine the wall-clock times follow these.
    const double checkCpu = bench::Median(checkCpuMs), loopCpu = bench::Median(loopCpuMs);
    std::printf("processor time (user and system, every thread): loop %.1f ms, check %.1f ms (system %.1f), ratio %.2f\n",
                loopCpu, checkCpu, bench::Median(checkSystemMs), checkCpu / loopCpu);
    std::printf("peak memory      %9.1f MB (goal < 150): a process that loads the catalog and checks it, as selvaro-catalog check does\n",
                peak[0].toDouble() / 1024.0);
    std::printf("  of it held once the catalog was loaded %9.1f MB; that check found %s present, %s findings\n",
                peak[1].toDouble() / 1024.0, peak[2].constData(), peak[3].constData());
    std::fflush(stdout); // before the laid-out files are removed, which takes a while on a disk
    return 0;
}
