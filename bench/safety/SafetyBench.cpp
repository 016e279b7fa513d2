// On a catalog of 100,000 movies: a backup against copying the file with cp
// (and with cp followed by a flush to disk, since a backup is flushed before
// it gets its name). Prints the medians and the ratios, measured in one run.
//
//   safety_bench [runs] [movies]
#include "CatalogBackup.h"
#include "Measure.h"
#include "SampleCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace selvaro;

namespace {

bool runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void flushFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (const QString error = bench::WriteSampleCatalog(folder.path(), count); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString catalog = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.mdb"));
    std::printf("catalog: %d movies, %.1f MB\n", count, double(QFileInfo(catalog).size()) / 1e6);

    std::vector<double> backup, cp, cpFlushed;
    QDateTime stamp(QDate(2026, 1, 1), QTime(0, 0));
    for (int run = 0; run < runs; ++run) {
        QFile::remove(copy);
        cp.push_back(bench::Milliseconds([&] { runProgram(QStringLiteral("cp"), {catalog, copy}); }));
        QFile::remove(copy);
        cpFlushed.push_back(bench::Milliseconds([&] {
            runProgram(QStringLiteral("cp"), {catalog, copy});
            flushFile(copy);
        }));
        stamp = stamp.addSecs(1);
        QString made;
        backup.push_back(bench::Milliseconds([&] {
            const Result<QString> taken = TakeBackup(catalog, stamp);
            if (!taken)
                std::fprintf(stderr, "backup failed: %s\n", qPrintable(taken.failure().description));
            else
                made = taken.value();
        }));
        QFile::remove(made);
    }
    const double b = bench::Median(backup), c = bench::Median(cp), cf = bench::Median(cpFlushed);
    std::printf("backup %8.1f ms   cp %8.1f ms   cp+fsync %8.1f ms\n", b, c, cf);
    std::printf("ratio backup/cp %.2f (goal <= 1.5)   backup/(cp+fsync) %.2f\n", b / c, b / cf);
    return 0;
}
