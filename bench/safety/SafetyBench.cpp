// On a catalog of 100,000 movies: a backup against copying the file with cp
// (and with cp followed by a flush to disk, since a backup is flushed before
// it gets its name, and against the least any durable copy costs: read,
// write, flush, rename, folder flush in this process); a bulk move of every movie's paths, and its undo,
// against the same change as one UPDATE ... replace() in the sqlite3 shell.
// Prints the medians and the ratios, measured in one run.
//
//   safety_bench [runs] [movies]
#include "pathmove/BulkMove.h"
#include "backups/CatalogBackup.h"
#include "catalog/CatalogStore.h"
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"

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

// The least a durable copy costs: the file read and written in 1 MiB
// blocks in this process, flushed, renamed and its folder flushed, as a
// backup must be; without SQLite, its lock or any check.
void durableCopy(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const QString scratch = to + QStringLiteral(".part");
    const int out = ::open(QFile::encodeName(scratch).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        std::fprintf(stderr, "durable copy: cannot open\n");
    std::vector<char> block(std::size_t(1) << 20);
    for (ssize_t got; (got = ::read(in, block.data(), block.size())) > 0;)
        if (::write(out, block.data(), std::size_t(got)) != got)
            std::fprintf(stderr, "durable copy: short write\n");
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(to).constData());
    flushFile(QFileInfo(to).absolutePath());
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
    std::printf("catalog: %d movies, %.1f MB   load average %s\n", count, double(QFileInfo(catalog).size()) / 1e6,
                bench::LoadAverage().trimmed().constData());

    std::vector<double> backup, cp, cpFlushed, durable;
    QDateTime stamp(QDate(2026, 1, 1), QTime(0, 0));
    for (int run = 0; run < runs; ++run) {
        QFile::remove(copy);
        cp.push_back(bench::Milliseconds([&] { runProgram(QStringLiteral("cp"), {catalog, copy}); }));
        QFile::remove(copy);
        cpFlushed.push_back(bench::Milliseconds([&] {
            runProgram(QStringLiteral("cp"), {catalog, copy});
            flushFile(copy);
        }));
        QFile::remove(copy);
        durable.push_back(bench::Milliseconds([&] { durableCopy(catalog, copy); }));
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
    const double b = bench::Median(backup), c = bench::Median(cp), cf = bench::Median(cpFlushed),
                 d = bench::Median(durable);
    std::printf("backup %8.1f ms   cp %8.1f ms   cp+fsync %8.1f ms   durable copy %8.1f ms\n", b, c, cf, d);
    std::printf("ratio backup/cp %.2f (goal <= 1.5)   backup/(cp+fsync) %.2f   backup/(durable copy) %.2f\n", b / c,
                b / cf, b / d);

    // The bulk move of every movie's paths, and its undo, against the same
    // change done by the sqlite3 shell as one UPDATE … replace() on a copy.
    std::vector<double> move, undo, shell;
    const FolderMove folderMove =
        FolderMove::Make(QStringLiteral("\\\\mediaserver"), QStringLiteral("\\\\newserver\\share")).value();
    const QString shellSql = QStringLiteral(
        "UPDATE mov SET ul = replace(ul, '\\\\mediaserver\\', '\\\\newserver\\share\\'), "
        "page = replace(page, '\\\\mediaserver\\', '\\\\newserver\\share\\');");
    for (int run = 0; run < runs; ++run) {
        QFile::remove(copy);
        QFile::copy(catalog, copy);
        shell.push_back(bench::Milliseconds([&] { runProgram(QStringLiteral("sqlite3"), {copy, shellSql}); }));

        Result<CatalogConnection> opened = OpenCatalog(folder.path());
        if (!opened) {
            std::fprintf(stderr, "%s\n", qPrintable(opened.failure().description));
            return 1;
        }
        CatalogConnection connection = std::move(opened).value();
        std::vector<MovedRow> rows;
        move.push_back(bench::Milliseconds([&] {
            Result<BulkMovePlan> plan = PlanBulkMove(connection, folderMove, MovedColumns::Both);
            if (!plan || !WriteBulkMove(connection, plan.value().rows, MoveDirection::Forward))
                std::fprintf(stderr, "move failed\n");
            else
                rows = std::move(plan.value().rows);
        }));
        if (run == 0)
            std::printf("moved: %zu movies\n", rows.size());
        undo.push_back(bench::Milliseconds([&] {
            if (!WriteBulkMove(connection, rows, MoveDirection::Back))
                std::fprintf(stderr, "undo failed\n");
        }));
    }
    const double m = bench::Median(move), u = bench::Median(undo), s = bench::Median(shell);
    std::printf("move %8.1f ms   undo %8.1f ms   sqlite3 UPDATE replace() %8.1f ms\n", m, u, s);
    std::printf("ratio move/shell %.2f (goal <= 2)   undo/shell %.2f (goal <= 2)\n", m / s, u / s);
    std::printf("load average %s\n", bench::LoadAverage().trimmed().constData());
    return 0;
}
