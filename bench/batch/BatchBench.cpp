// On a catalog of 100,000 movies: the type of 50,000 of them (every other
// one) changed as one batch, with the record undo needs, and that batch
// undone, each against the same change as one UPDATE mov SET type = …
// WHERE rowid IN (…) run straight through SQLite on a copy of the file; then
// Ctrl+A in the window's list, and the peak memory of the whole process.
// Prints the medians and the ratios, measured in one run.
//
//   QT_QPA_PLATFORM=offscreen batch_bench [runs] [movies]
#include "catalog/CatalogStore.h"
#include "editor/Form_Server.h"
#include "editor/batch/ListSelection.h"
#include "bench/measure/Measure.h"
#include "catalog/MovieBatch.h"
#include "editor/MovieSearch.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "tests/support/ScriptedToolkit.h"
#include "toolkit/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;

namespace {

// The baseline: one statement, its row ids written into it, in SQLite's own
// transaction.
bench::Timing BaselineUpdate(sqlite3* database, const std::vector<qint64>& rowids, const QString& type)
{
    // The statement is built before the timer starts, so only running it is measured; for example
    // row ids {1, 3} give "… WHERE rowid IN (1,3)".
    QByteArray sql = "UPDATE mov SET type = '" + type.toUtf8() + "' WHERE rowid IN (";
    for (std::size_t at = 0; at < rowids.size(); ++at)
        sql += (at ? "," : "") + QByteArray::number(rowids[at]);
    sql += ")";
    return bench::Timed([&] {
        if (sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "baseline failed: %s\n", sqlite3_errmsg(database));
    });
}

// sendEvent delivers both events synchronously, so the grid has handled the shortcut before Press
// returns and the whole handling falls inside the timing.
void Press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Defaults are 5 runs and 100,000 movies. A run count that is zero or not a number becomes 1,
    // and the movie count is at least 2, so there is always something to pick.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (const QString error = bench::WriteSampleCatalog(folder.path(), count); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString catalogPath = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
    const QString copyPath = QDir(folder.path()).filePath(QStringLiteral("copy.mdb"));
    // The baseline updates this copy, so it never touches the rows that the store's batch and undo
    // work on.
    QFile::copy(catalogPath, copyPath);
    bench::ResetPeakMemory();
    std::printf("catalog: %d movies   load average %s\n", count, bench::LoadAverage().trimmed().constData());

    Result<CatalogConnection> opened = OpenCatalog(folder.path());
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.failure().description));
        return 1;
    }
    CatalogConnection catalog = std::move(opened).value();
    // Every other movie of the list, as the window would hand them over.
    std::vector<ListedMovie> chosen;
    std::vector<qint64> rowids;
    {
        const std::vector<MovieSummary> listed = ListMovies(catalog).value();
        // Indices 0, 2, 4, …: from 100,000 listed movies this picks 50,000, in listing order.
        for (std::size_t at = 0; at < listed.size(); at += 2) {
            chosen.push_back(ListedMovie{listed[at].rowid, listed[at].type, listed[at].name, listed[at].date});
            rowids.push_back(listed[at].rowid);
        }
    }
    std::printf("chosen: %zu movies\n", chosen.size());

    sqlite3* copy = nullptr;
    sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<double> baseline, batch, undo, baselineCpu, batchCpu, undoCpu;
    for (int run = 0; run < runs; ++run) {
        // A new type in every run, so the baseline's UPDATE on the copy, which keeps the previous
        // run's value, really changes every chosen row.
        const QString type = QStringLiteral("批量类型%1").arg(run);
        const bench::Timing base = BaselineUpdate(copy, rowids, type);
        baseline.push_back(base.wall);
        baselineCpu.push_back(base.cpu);
        BatchEdit edit;
        edit.type = type;
        std::optional<BatchRecord> record;
        const bench::Timing changing = bench::Timed([&] {
            Result<BatchRecord> changed = ChangeMovies(catalog, chosen, edit);
            if (!changed)
                std::fprintf(stderr, "batch failed: %s\n", qPrintable(changed.failure().description));
            else
                record = std::move(changed).value();
        });
        batch.push_back(changing.wall);
        batchCpu.push_back(changing.cpu);
        // Without a record there is nothing to undo, so the benchmark stops.
        if (!record)
            return 1;
        const bench::Timing undoing = bench::Timed([&] {
            const Result<std::optional<QString>> back = RewriteBatch(catalog, *record, BatchDirection::Back);
            // A present string in the result counts as a failed undo, just like a failure.
            if (!back || back.value())
                std::fprintf(stderr, "undo failed\n");
        });
        undo.push_back(undoing.wall);
        undoCpu.push_back(undoing.cpu);
    }
    sqlite3_close(copy);
    // Medians of the wall times; each ratio divides the store's figure by the plain UPDATE's.
    const double b = Median(baseline), c = Median(batch), u = Median(undo);
    std::printf("batch %8.1f ms   undo %8.1f ms   one UPDATE … IN (…) %8.1f ms\n", c, u, b);
    std::printf("ratio batch/UPDATE %.2f (goal <= 2)   undo/UPDATE %.2f (goal <= 2)\n", c / b, u / b);
    const double bc = Median(baselineCpu), cc = Median(batchCpu), uc = Median(undoCpu);
    std::printf("processor: batch %8.1f ms   undo %8.1f ms   UPDATE %8.1f ms   ratios %.2f and %.2f\n", cc, uc, bc,
                cc / bc, uc / bc);

    // Ctrl+A in the window's list, with the whole catalog listed.
    ScriptedToolkit kit;
    Form_Server form(folder.path(), kit.Take());
    form.show();
    form.Form_Load();
    form.Search().WaitForIndex();
    QCoreApplication::processEvents();
    FlexGrid& grid = form.MSFlexGrid1();
    grid.setFocus();
    std::vector<double> selectAll;
    qsizetype selected = 0;
    // Eleven runs, each starting from a different current row (1 to 11), so the median is the
    // sixth fastest.
    for (int run = 0; run < 11; ++run) {
        (void)grid.SetCurrentCell(1 + run, 1);
        QCoreApplication::processEvents();
        selectAll.push_back(Milliseconds([&] {
            Press(grid, Qt::Key_A, Qt::ControlModifier);
            selected = form.Selection().Count();
            // The repaint sits inside the timed block, so drawing the new selection is counted
            // along with selecting.
            grid.viewport()->repaint();
        }));
    }
    const double a = Median(selectAll);
    std::printf("Ctrl+A %6.1f ms for %lld movies (goal < 50 ms)\n", a, static_cast<long long>(selected));
    // VmHWM is in kilobytes; for example 153,600 kB prints as 150 MB.
    std::printf("peak memory %.0f MB (goal < 150 MB)\n", double(bench::StatusKilobytes("VmHWM")) / 1024.0);
    std::printf("load average %s\n", bench::LoadAverage().trimmed().constData());
    return 0;
}
