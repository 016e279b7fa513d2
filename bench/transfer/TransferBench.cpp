// Whole-catalog transfer against the tools the formats come with, in one run:
//   Access import of the 20,000-row fixture   vs  mdb-json reading it alone
//     (into a catalog made and opened beforehand, as the operator's is)
//   CSV export of 100,000 movies               vs  sqlite3 shell, .mode csv
//   CSV import of that file                    vs  sqlite3 shell, .import into
//                                                  a table of the catalog's own
//                                                  schema (with its name index)
// with the peak memory of each of ours (streaming: it must stay flat). Ours and
// the baseline run in turns, so a change in the machine's load falls on both.
// Usage: transfer_bench [movies] [runs]   (default 100000 and 5)
#include "transfer/AccessImport.h"
#include "catalog/CatalogStore.h"
#include "transfer/CsvExport.h"
#include "transfer/CsvImport.h"
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

using namespace selvaro;
using namespace selvaro::bench;

namespace {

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

// What the sqlite3 shell prints for one query, trimmed.
QString shellAnswer(const QString& database, const QString& sql, const QString& scratchFile)
{
    runTool(QStringLiteral("sqlite3"), {database, sql}, scratchFile);
    QFile answer(scratchFile);
    return answer.open(QIODevice::ReadOnly) ? QString::fromUtf8(answer.readAll().trimmed()) : QString();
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

// One contender: made ready for run `run` (untimed), then timed.
struct Contender
{
    std::function<void(int run)> prepare;
    std::function<void(int run)> work;
};

// Medians of each contender's time over `runs`, the contenders taking turns
// within each run. The run is passed in, so each run has its own folder.
std::vector<double> mediansInTurns(int runs, const std::vector<Contender>& contenders)
{
    std::vector<std::vector<double>> samples(contenders.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < contenders.size(); ++c) {
            if (contenders[c].prepare)
                contenders[c].prepare(run);
            samples[c].push_back(Milliseconds([&] { contenders[c].work(run); }));
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& taken : samples)
        medians.push_back(Median(taken));
    return medians;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int movies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir scratch;
    const QString answerFile = scratch.filePath(QStringLiteral("answer.txt"));

    // Access import.
    const QString mdb = scratch.filePath(QStringLiteral("tarvio-20k.mdb"));
    if (!runTool(QStringLiteral("xz"), {QStringLiteral("-dc"), QStringLiteral(SELVARO_ACCESS_FIXTURES "/tarvio-20k.mdb.xz")}, mdb)) {
        std::fprintf(stderr, "cannot unpack the 20,000-row fixture\n");
        return 1;
    }
    Figure access;
    ResetPeakMemory();
    {
        // The import appends to the catalog the operator has open: it is
        // made and opened before the clock starts.
        std::optional<CatalogConnection> open;
        const auto medians = mediansInTurns(
            runs, {{nullptr, [&](int) { runTool(QStringLiteral("mdb-json"), {mdb, QStringLiteral("mov")}); }},
                   {[&](int run) {
                        const QString folder = scratch.filePath(QStringLiteral("access%1").arg(run));
                        QDir(scratch.path()).mkdir(QStringLiteral("access%1").arg(run));
                        open.reset();
                        open.emplace(std::move(OpenCatalog(folder).value()));
                    },
                    [&](int) {
                        const auto report = ImportAccess(*open, mdb, {}, {});
                        if (!report || report.value().added != 20000)
                            std::fprintf(stderr, "Access import failed\n");
                    }}});
        access.baseline = medians[0];
        access.ours = medians[1];
    }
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
    const QString csv = scratch.filePath(QStringLiteral("ours.csv"));
    Figure exporting;
    ResetPeakMemory();
    {
        auto catalog = OpenCatalog(source);
        const auto medians = mediansInTurns(
            runs, {{nullptr,
                    [&](int) {
                        runTool(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), sourceDb,
                                                            QStringLiteral("SELECT * FROM mov;")},
                                scratch.filePath(QStringLiteral("shell.csv")));
                    }},
                   {[&](int) { QFile::remove(csv); },
                    [&](int) {
                        const auto written = ExportCsv(catalog.value(), csv, {}, {});
                        if (!written || written.value() != movies)
                            std::fprintf(stderr, "CSV export failed\n");
                    }}});
        exporting.baseline = medians[0];
        exporting.ours = medians[1];
    }
    exporting.peakKb = StatusKilobytes("VmHWM");
    print(qPrintable(QStringLiteral("CSV export, %1 movies").arg(movies)), exporting, 2.0);

    // CSV import. The shell fills a table made as a new catalog's is, name
    // index included, since every catalog has that index; the same import
    // into a bare table is shown for comparison.
    const QString table =
        QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT);");
    const auto shellImport = [&](const QString& database, const QString& schema) {
        runTool(QStringLiteral("sqlite3"), {database, schema, QStringLiteral(".import --csv --skip 1 %1 mov").arg(csv)});
    };
    const auto shellDb = [&](const char* kind, int run) { return scratch.filePath(QStringLiteral("shell-%1-%2.db").arg(QLatin1String(kind)).arg(run)); };
    Figure importing;
    double bareShell = 0;
    ResetPeakMemory();
    {
        const auto medians = mediansInTurns(
            runs,
            {{nullptr, [&](int run) { shellImport(shellDb("indexed", run), table + QStringLiteral("CREATE INDEX mov_name ON mov (name);")); }},
             {nullptr, [&](int run) { shellImport(shellDb("bare", run), table); }},
             {[&](int run) { QDir(scratch.path()).mkdir(QStringLiteral("csv%1").arg(run)); },
              [&](int run) {
                  auto catalog = OpenCatalog(scratch.filePath(QStringLiteral("csv%1").arg(run)));
                  const auto report = ImportCsv(catalog.value(), csv, {}, {});
                  if (!report || report.value().added != movies)
                      std::fprintf(stderr, "CSV import failed: %s\n", report ? "" : qPrintable(report.failure().description));
              }}});
        importing.baseline = medians[0];
        bareShell = medians[1];
        importing.ours = medians[2];
    }
    importing.peakKb = StatusKilobytes("VmHWM");
    // The shell's times count only if it really read every row.
    for (int run = 0; run < runs; ++run)
        for (const char* kind : {"indexed", "bare"})
            if (shellAnswer(shellDb(kind, run), QStringLiteral("SELECT count(*) FROM mov;"), answerFile).toInt() != movies)
                std::fprintf(stderr, "the sqlite3 shell did not import every row (%s, run %d)\n", kind, run);
    print(qPrintable(QStringLiteral("CSV import, %1 movies").arg(movies)), importing, 2.0);
    std::printf("%-34s ours %8.1f ms  bare table %6.1f ms  ratio %.2f (for comparison)\n", "  the shell into a table without index",
                importing.ours, bareShell, importing.ours / bareShell);
    const long peak = std::max({access.peakKb, exporting.peakKb, importing.peakKb});
    std::printf("peak memory of the three: %ld MB (goal < 150 MB) %s\n", peak / 1024, peak < 150 * 1024 ? "met" : "MISSED");
    return 0;
}
