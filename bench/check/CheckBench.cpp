// Lays out 100,000 movies with two movie files and a picture each on the
// local disk, behind a mount table that shows the two folders as shares, and
// times the whole catalog check against, as the baseline, a bare loop that
// stats the same (already resolved) paths. Both run warm, in turns, in this
// one process. Prints the medians, the ratio, and the check's peak memory.
//
//   check_bench [runs] [movies]
#include "CatalogCheck.h"
#include "Measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace selvaro;

namespace {

const QByteArray JpegHeader("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QDir root(folder.path());
    if (!root.mkpath("movies") || !root.mkpath("pictures"))
        return 1;
    const QString mountTable = root.filePath("mounts");
    if (!writeFile(mountTable, "//bench/movies " + QFile::encodeName(root.filePath("movies")) + " cifs rw 0 0\n"
                               "//bench/pictures " + QFile::encodeName(root.filePath("pictures")) + " cifs rw 0 0\n"))
        return 1;

    std::fprintf(stderr, "laying out %d movies...\n", count);
    auto input = std::make_shared<CheckInput>();
    input->movieFolder = QStringLiteral(R"(\\bench\movies)");
    input->pictureFolder = QStringLiteral(R"(\\bench\pictures)");
    input->movies.reserve(size_t(count));
    std::vector<QByteArray> localPaths;
    localPaths.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        const QString a = QStringLiteral("影片%1-上.avi").arg(i);
        const QString b = QStringLiteral("影片%1-下.mkv").arg(i);
        const QString picture = QStringLiteral("海报%1.jpg").arg(i);
        for (const QString& name : {a, b}) {
            localPaths.push_back(QFile::encodeName(root.filePath("movies/" + name)));
            if (!writeFile(root.filePath("movies/" + name), "movie"))
                return 1;
        }
        localPaths.push_back(QFile::encodeName(root.filePath("pictures/" + picture)));
        if (!writeFile(root.filePath("pictures/" + picture), JpegHeader))
            return 1;
        input->movies.push_back(MovieRecord{QStringLiteral("类型%1").arg(i % 30),
                                            input->movieFolder + '\\' + a + ';' + input->movieFolder + '\\' + b,
                                            QStringLiteral("影片名称第%1部").arg(i), {},
                                            input->pictureFolder + '\\' + picture,
                                            QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0')),
                                            {}});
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
    long peakKb = -1;
    bench::ResetPeakMemory();
    // What the bench itself holds before any check: the movies (which the
    // window also holds, as the check's input) and the stat loop's paths.
    const long heldKb = bench::StatusKilobytes("VmRSS");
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
        const double check = bench::Milliseconds([&] { summary = RunCheck(input, options, counter, cancel); });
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
    peakKb = bench::StatusKilobytes("VmHWM");

    const double loop = bench::Median(loopMs);
    const double check = bench::Median(checkMs);
    std::printf("movies %d, paths %zu, present %lld, findings %lld, runs %d\n", count, localPaths.size(),
                static_cast<long long>(present), static_cast<long long>(found), runs);
    std::printf("bare stat loop   %9.1f ms\n", loop);
    std::printf("whole check      %9.1f ms   ratio %.2f (goal <= 1.50)\n", check, check / loop);
    // On a loaded machine the wall-clock times follow these.
    const double checkCpu = bench::Median(checkCpuMs), loopCpu = bench::Median(loopCpuMs);
    std::printf("processor time (user and system, every thread): loop %.1f ms, check %.1f ms (system %.1f), ratio %.2f\n",
                loopCpu, checkCpu, bench::Median(checkSystemMs), checkCpu / loopCpu);
    std::printf("peak memory      %9.1f MB (whole process, goal < 150)\n", double(peakKb) / 1024.0);
    std::printf("  of it held before the first check %9.1f MB (the input and the stat loop's own paths)\n",
                double(heldKb) / 1024.0);
    return 0;
}
