// Whole-catalog transfer against the tools the formats come with, in one run:
//   Access import of the 20,000-row fixture   vs  mdb-json reading it alone
//   CSV export of 100,000 movies               vs  sqlite3 shell, .mode csv
//   CSV import of that file                    vs  sqlite3 shell, .import
// with the peak memory of each of ours (streaming: it must stay flat).
// Usage: transfer_bench [movies]   (default 100000)
#include "AccessImport.h"
#include "CatalogStore.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "Measure.h"
#include "SampleCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace selvaro;
using namespace selvaro::bench;

namespace {

constexpr int Runs = 3;

// Runs a tool with its output sent to `output` (or discarded); false on failure.
bool runTool(const QString& program, const QStringList& arguments, const QString& output = QString())
{
    QProcess tool;
    tool.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    const bool ran = tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!ran)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return ran;
}

struct Figure
{
    double ours = 0;
    double baseline = 0;
    long peakKb = -1;
};

void print(const char* what, const Figure& figure, double goal)
{
    const double ratio = figure.ours / figure.baseline;
    std::printf("%-34s ours %8.1f ms  baseline %8.1f ms  ratio %.2f (goal <= %.1f) %s  peak %ld MB\n", what,
                figure.ours, figure.baseline, ratio, goal, ratio <= goal ? "met" : "MISSED", figure.peakKb / 1024);
}

// Median time of `work` over Runs, each on a fresh folder made by `prepare`.
template <typename Prepare, typename Work>
double medianOf(Prepare prepare, Work work)
{
    std::vector<double> samples;
    for (int i = 0; i < Runs; ++i) {
        prepare(i);
        samples.push_back(Milliseconds(work));
    }
    return Median(samples);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int movies = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch;

    // Access import.
    const QString mdb = scratch.filePath(QStringLiteral("tarvio-20k.mdb"));
    if (!runTool(QStringLiteral("xz"), {QStringLiteral("-dc"), QStringLiteral(SELVARO_ACCESS_FIXTURES "/tarvio-20k.mdb.xz")}, mdb)) {
        std::fprintf(stderr, "cannot unpack the 20,000-row fixture\n");
        return 1;
    }
    Figure access;
    access.baseline = medianOf([](int) {}, [&] { runTool(QStringLiteral("mdb-json"), {mdb, QStringLiteral("mov")}); });
    ResetPeakMemory();
    access.ours = medianOf([&](int i) { QDir(scratch.path()).mkdir(QStringLiteral("access%1").arg(i)); },
                           [&, run = 0]() mutable {
                               auto catalog = OpenCatalog(scratch.filePath(QStringLiteral("access%1").arg(run++)));
                               const auto report = ImportAccess(catalog.value(), mdb, {}, {});
                               if (!report || report.value().added != 20000)
                                   std::fprintf(stderr, "Access import failed\n");
                           });
    access.peakKb = StatusKilobytes("VmHWM");
    print("Access import, 20,000 rows", access, 1.5);

    // CSV export.
    const QString source = scratch.filePath(QStringLiteral("source"));
    QDir(scratch.path()).mkdir(QStringLiteral("source"));
    if (const QString failed = WriteSampleCatalog(source, movies); !failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }
    const QString sourceDb = QDir(source).filePath(QStringLiteral("tarvio.mdb"));
    Figure exporting;
    exporting.baseline = medianOf([](int) {}, [&] {
        runTool(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), sourceDb,
                                            QStringLiteral("SELECT * FROM mov;")},
                scratch.filePath(QStringLiteral("shell.csv")));
    });
    const QString csv = scratch.filePath(QStringLiteral("ours.csv"));
    ResetPeakMemory();
    {
        auto catalog = OpenCatalog(source);
        exporting.ours = medianOf([&](int) { QFile::remove(csv); }, [&] {
            const auto written = ExportCsv(catalog.value(), csv, {}, {});
            if (!written || written.value() != movies)
                std::fprintf(stderr, "CSV export failed\n");
        });
    }
    exporting.peakKb = StatusKilobytes("VmHWM");
    print(qPrintable(QStringLiteral("CSV export, %1 movies").arg(movies)), exporting, 2.0);

    // CSV import.
    Figure importing;
    importing.baseline = medianOf(
        [&](int i) { QFile::remove(scratch.filePath(QStringLiteral("shell%1.db").arg(i))); },
        [&, run = 0]() mutable {
            runTool(QStringLiteral("sqlite3"),
                    {scratch.filePath(QStringLiteral("shell%1.db").arg(run++)),
                     QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT);"),
                     QStringLiteral(".import --csv --skip 1 %1 mov").arg(csv)});
        });
    {
        // The shell must really have read every row for its time to count.
        const QString counted = scratch.filePath(QStringLiteral("count.txt"));
        runTool(QStringLiteral("sqlite3"), {scratch.filePath(QStringLiteral("shell0.db")), QStringLiteral("SELECT count(*) FROM mov;")}, counted);
        QFile count(counted);
        if (count.open(QIODevice::ReadOnly) && count.readAll().trimmed().toInt() != movies)
            std::fprintf(stderr, "the sqlite3 shell did not import every row\n");
    }
    ResetPeakMemory();
    importing.ours = medianOf([&](int i) { QDir(scratch.path()).mkdir(QStringLiteral("csv%1").arg(i)); },
                              [&, run = 0]() mutable {
                                  auto catalog = OpenCatalog(scratch.filePath(QStringLiteral("csv%1").arg(run++)));
                                  const auto report = ImportCsv(catalog.value(), csv, {}, {});
                                  if (!report || report.value().added != movies)
                                      std::fprintf(stderr, "CSV import failed: %s\n",
                                                   report ? "" : qPrintable(report.failure().description));
                              });
    importing.peakKb = StatusKilobytes("VmHWM");
    print(qPrintable(QStringLiteral("CSV import, %1 movies").arg(movies)), importing, 2.0);
    const long peak = std::max({access.peakKb, exporting.peakKb, importing.peakKb});
    std::printf("peak memory of the three: %ld MB (goal < 150 MB) %s\n", peak / 1024, peak < 150 * 1024 ? "met" : "MISSED");
    return 0;
}
