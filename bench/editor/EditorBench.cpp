// Times the editor window on large catalogs, as an operator meets it: the
// start-up until the list is usable (shown, and its search index built), a
// refresh, keystrokes in the search, the first click on the title header,
// row selections, a save (with the run's first backup) and its undo. For each
// it prints what the window's thread went without answering its event loop
// (a timer on that thread records the longest gap), and the processor time
// of the whole process, every thread counted. Baselines run in the same
// process: the listing statements straight through SQLite (for start-up and
// refresh), the fetch statement (for selection), and the process's memory
// after the baseline (for the peak).
//
//   editor_bench [--cache DIR] [movies ...]      default: 1000 10000 100000
//
// Catalogs of 100,000 movies and more are generated once into DIR (default:
// bench-cache beside the program's bin folder) and copied from there for each
// run, since the run changes its copy. Each size's peak memory is its own
// (the peak is reset before it), but run 1,000,000 alone: it takes minutes.
#include "undo/CatalogHistory.h"
#include "catalog/CatalogStore.h"
#include "editor/Form_Server.h"
#include "bench/sample-catalog/ListingBaseline.h"
#include "editor/LargeBlocks.h"
#include "bench/measure/LoopGaps.h"
#include "bench/measure/Measure.h"
#include "editor/MovieSearch.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "editor/serverset.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"
#include "tests/support/ScriptedToolkit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;
using bench::ProcessCpuMilliseconds;

namespace {

constexpr int SelectionRuns = 51;
constexpr int BaselineRuns = 5;
constexpr int CachedFrom = 100000;

// Processor time of open, the listing and the type list, close.
double BaselineListing(const QByteArray& path)
{
    const double before = ProcessCpuMilliseconds();
    bench::RunListingStatements(path);
    return ProcessCpuMilliseconds() - before;
}

// Runs the event loop for `ms`, sleeping while it has nothing to do.
void RunLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds; false after `limitMs`.
bool Await(const std::function<bool()>& done, int limitMs = 600000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        RunLoop(2);
    }
    return true;
}

// Runs the event loop, answering as the window does, until the search of
// the text typed has shown its movies.
void AwaitSearch(const MovieSearch& search)
{
    while (search.Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the process has used less than 2 ms of processor
// time in 200 ms: the work begun meanwhile, on any thread, is done.
void AwaitQuiet()
{
    for (;;) {
        const double before = ProcessCpuMilliseconds();
        RunLoop(200);
        if (ProcessCpuMilliseconds() - before < 3)
            return;
    }
}

// One step as the operator takes it: `action` runs from the event loop, and
// the loop runs until `done`. Wall clock, processor time of the process and
// the longest gap of the window's loop.
struct Step
{
    double wall = 0;
    double cpu = 0;
    double gap = 0;
};

Step RunStep(bench::LoopGaps& gaps, const std::function<void()>& action, const std::function<bool()>& done)
{
    bool acted = false;
    const double cpu = ProcessCpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    gaps.Start();
    QTimer::singleShot(0, qApp, [&] {
        action();
        acted = true;
    });
    if (!Await([&] { return acted && done(); }))
        std::fprintf(stderr, "a step did not end\n");
    Step step{double(wall.nsecsElapsed()) / 1e6, ProcessCpuMilliseconds() - cpu, gaps.Longest()};
    gaps.Stop();
    return step;
}

struct Figures
{
    double baselineCpu = 0;
    double baselineFetch = 0;
    double baselineMb = 0;
    Step startUp;
    double startUpQuietCpu = 0; // until nothing runs any more, title order included if made
    Step refresh;
    std::vector<double> keystrokes;      // one right after the other
    std::vector<double> typedKeystrokes; // 150 ms apart
    double searchGap = 0;
    Step sortTitle;
    double selection = 0;
    double selectionGap = 0;
    Step save;
    Step undo;
    double peakMb = 0;
    double startUpPeakMb = 0; // up to the usable list
    double typingPeakMb = 0;  // while typing, the peak reset before
};

QString CatalogFor(int movies, const QString& cacheRoot, const QString& scratch)
{
    if (movies < CachedFrom) {
        std::fprintf(stderr, "writing a catalog of %d movies...\n", movies);
        const QString error = bench::WriteSampleCatalog(scratch, movies);
        if (!error.isEmpty())
            std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(error));
        return error.isEmpty() ? scratch : QString();
    }
    QString error;
    std::fprintf(stderr, "catalog of %d movies from %s (made there the first time: minutes)...\n", movies,
                 qPrintable(cacheRoot));
    const QString cached = bench::CachedSampleCatalog(cacheRoot, movies, error);
    if (cached.isEmpty()) {
        std::fprintf(stderr, "cannot make the catalog: %s\n", qPrintable(error));
        return QString();
    }
    const QString name = QString::fromUtf8(CatalogFileName);
    if (!QFile::copy(QDir(cached).filePath(name), QDir(scratch).filePath(name))) {
        std::fprintf(stderr, "cannot copy the catalog\n");
        return QString();
    }
    return scratch;
}

bool Measure(int movies, const QString& cacheRoot, Figures& figures)
{
    QTemporaryDir scratch;
    const QString folder = CatalogFor(movies, cacheRoot, scratch.path());
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromUtf8(CatalogFileName)));

    bench::ResetPeakMemory();
    std::vector<double> baseline;
    for (int run = 0; run < BaselineRuns; ++run)
        baseline.push_back(BaselineListing(path));
    figures.baselineCpu = Median(baseline);
    figures.baselineMb = double(bench::StatusKilobytes("VmHWM")) / 1024.0;

    bench::LoopGaps gaps;
    ScriptedToolkit kit;
    ScriptedMessageBox* messages = kit.messages;
    // Start-up: from making the window until the list is shown and
    // searchable; the gaps from its showing on.
    bench::MarkTime("start-up from");
    const double startCpu = ProcessCpuMilliseconds();
    QElapsedTimer startWall;
    startWall.start();
    Form_Server form(folder, kit.Take());
    FlexGrid& grid = form.MSFlexGrid1();
    MovieSearch& search = form.Search();
    {
        const double cpu = startCpu;
        QElapsedTimer& wall = startWall;
        form.show(); // the load is queued, to run once the window is there
        gaps.Start();
        if (!Await([&] { return grid.Rows() == movies + 1 && search.IndexReady(); })) {
            std::fprintf(stderr, "the list shows %d rows, not %d\n", grid.Rows() - 1, movies);
            return false;
        }
        figures.startUp = Step{double(wall.nsecsElapsed()) / 1e6, ProcessCpuMilliseconds() - cpu, gaps.Longest()};
        figures.startUpPeakMb = double(bench::StatusKilobytes("VmHWM")) / 1024.0;
        bench::MarkTime("start-up to");
        gaps.Stop();
        AwaitQuiet();
        figures.startUpQuietCpu = ProcessCpuMilliseconds() - cpu;
    }

    // A refresh, as the button gives it.
    figures.refresh = RunStep(
        gaps, [&] { form.Command4_Click(); }, [&] { return grid.Rows() == movies + 1 && search.IndexReady(); });
    AwaitQuiet();

    // Keystrokes, each until the list is painted: one right after the other
    // (the worst case: nothing can be worked out between them), then as an
    // operator types, a key every 150 ms (about seven a second, fast typing).
    const auto typeAll = [&](int apartMs, std::vector<double>& keystrokes) {
        QLineEdit& field = search.Field();
        const QStringList typed = {QStringLiteral("江湖"), QStringLiteral("zhang"), QStringLiteral("王伟"),
                                   QStringLiteral("yx"), QStringLiteral("2019-0")};
        const auto pause = [&] {
            QElapsedTimer waited;
            waited.start();
            do
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (waited.elapsed() < apartMs);
        };
        for (const QString& text : typed) {
            for (const QChar c : text) {
                keystrokes.push_back(Milliseconds([&] {
                    field.insert(QString(c));
                    AwaitSearch(search);
                    grid.viewport()->repaint();
                }));
                pause();
            }
            for (qsizetype left = text.size(); left > 0; --left) {
                keystrokes.push_back(Milliseconds([&] {
                    field.backspace();
                    AwaitSearch(search);
                    grid.viewport()->repaint();
                }));
                pause();
            }
        }
    };
    // The peak of typing alone, where the kernel lets the peak be reset
    // (the overall peak is then the larger of the parts measured).
    const double peakBeforeTyping = double(bench::StatusKilobytes("VmHWM")) / 1024.0;
    const bool typingPeakApart = bench::ResetPeakMemory();
    gaps.Start();
    bench::MarkTime("typing from");
    typeAll(0, figures.keystrokes);
    bench::MarkTime("typing to");
    figures.searchGap = gaps.Longest();
    gaps.Stop();
    gaps.Start();
    typeAll(150, figures.typedKeystrokes);
    figures.searchGap = std::max(figures.searchGap, gaps.Longest());
    gaps.Stop();
    figures.typingPeakMb = typingPeakApart ? double(bench::StatusKilobytes("VmHWM")) / 1024.0 : 0;

    // The first click on the title header.
    figures.sortTitle = RunStep(
        gaps,
        [&] {
            emit grid.horizontalHeader()->sectionClicked(1);
            grid.viewport()->repaint();
        },
        [] { return true; });
    // Back to the list's own order: a click on the type header.
    emit grid.horizontalHeader()->sectionClicked(0);

    // Selections, alternating between two rows in the middle.
    {
        const int middle = 1 + movies / 2;
        const Result<qint64> middleRow = grid.RowData(middle);
        figures.baselineFetch = bench::MedianFetchMilliseconds(path, middleRow ? middleRow.value() : 0, SelectionRuns);
        std::vector<double> selections;
        gaps.Start();
        for (int run = 0; run < SelectionRuns; ++run) {
            const int row = middle + run % 2;
            selections.push_back(Milliseconds([&] { (void)grid.SetCurrentCell(row, 1); }));
            QCoreApplication::processEvents();
            if (form.State().AddMode || form.State().CurrentRow != grid.RowData(row).value()) {
                std::fprintf(stderr, "row %d did not load its movie\n", row);
                return false;
            }
        }
        figures.selectionGap = gaps.Longest();
        gaps.Stop();
        figures.selection = Median(selections);
    }

    // A save in the middle of the list (the run's first change, so with its
    // backup), answered OK to its refresh; then its undo.
    messages->ClearHistory();
    form.Text2(2).SetText(form.Text2(2).Text() + QStringLiteral("；新演员"));
    figures.save = RunStep(
        gaps, [&] { form.Command3_Click(1); }, [&] { return grid.Rows() == movies + 1 && search.IndexReady(); });
    AwaitQuiet();
    figures.undo = RunStep(
        gaps, [&] { form.UndoChange(); }, [&] { return grid.Rows() == movies + 1 && search.IndexReady(); });
    AwaitQuiet();
    for (const auto& shown : messages->History())
        if (shown.text != QStringLiteral("修改完成，要刷新选[OK]")) {
            std::fprintf(stderr, "the window reported: %s\n", qPrintable(shown.text));
            return false;
        }
    if (form.History().CanUndo()) {
        std::fprintf(stderr, "the save was not undone\n");
        return false;
    }
    figures.peakMb = std::max(double(bench::StatusKilobytes("VmHWM")) / 1024.0, peakBeforeTyping);
    return true;
}

const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

void Print(int movies, const Figures& f)
{
    const double worstKey =
        f.typedKeystrokes.empty() ? 0 : *std::max_element(f.typedKeystrokes.begin(), f.typedKeystrokes.end());
    const double medianKey = Median(f.typedKeystrokes);
    const double worstBackToBack = f.keystrokes.empty() ? 0 : *std::max_element(f.keystrokes.begin(), f.keystrokes.end());
    const double longestGap = std::max({f.startUp.gap, f.refresh.gap, f.searchGap, f.sortTitle.gap, f.selectionGap,
                                        f.save.gap, f.undo.gap});
    std::printf("\n== %d movies (load %s)\n", movies, bench::LoadAverage().constData());
    std::printf("  baseline: listing statements %.0f ms processor; fetch %.3f ms; memory %.1f MB\n", f.baselineCpu,
                f.baselineFetch, f.baselineMb);
    std::printf("  %-22s %10s %10s %8s %10s\n", "step", "wall ms", "cpu ms", "cpu/base", "gap ms");
    const auto row = [&](const char* name, const Step& s, bool ratio) {
        if (ratio)
            std::printf("  %-22s %10.0f %10.0f %8.2f %10.0f\n", name, s.wall, s.cpu, s.cpu / f.baselineCpu, s.gap);
        else
            std::printf("  %-22s %10.0f %10.0f %8s %10.0f\n", name, s.wall, s.cpu, "", s.gap);
    };
    row("start-up, usable", f.startUp, true);
    std::printf("  %-22s %10s %10.0f %8.2f\n", "start-up, until quiet", "", f.startUpQuietCpu,
                f.startUpQuietCpu / f.baselineCpu);
    row("refresh", f.refresh, true);
    row("save (first, backup)", f.save, true);
    row("undo", f.undo, true);
    row("sort by title, 1st", f.sortTitle, false);
    std::printf("  %-22s median %.1f ms, worst %.1f ms of %zu; gap %.0f ms\n", "keystroke, 150 ms apart", medianKey,
                worstKey, f.typedKeystrokes.size(), f.searchGap);
    std::printf("  %-22s median %.1f ms, worst %.1f ms of %zu\n", "keystroke, back to back", Median(f.keystrokes),
                worstBackToBack, f.keystrokes.size());
    for (const auto& [name, times] : {std::pair{"150 ms apart", &f.typedKeystrokes}, std::pair{"back to back", &f.keystrokes}}) {
        std::printf("    each, %s:", name);
        for (const double time : *times)
            std::printf(" %.0f", time);
        std::printf("\n");
    }
    std::printf("  %-22s median %.3f ms (%.1fx fetch); gap %.0f ms\n", "selection", f.selection,
                f.selection / f.baselineFetch, f.selectionGap);
    std::printf("  %-22s %.1f MB (%.1fx baseline); at start-up %.1f MB, while typing %.1f MB\n", "peak memory (VmHWM)",
                f.peakMb, f.peakMb / f.baselineMb, f.startUpPeakMb, f.typingPeakMb);
    const double memoryGoal = movies >= 1000000 ? 250 : 100;
    std::printf("  goals: start-up cpu <= 2x: %s (%.2fx); refresh <= 2x: %s (%.2fx); longest gap <= 100 ms: %s "
                "(%.0f ms); peak < %.0f MB: %s; keystroke (150 ms apart) median <= 16 / worst <= 50 ms: %s; first title sort <= 1 s: "
                "%s; selection < 5 ms: %s\n",
                Met(f.startUp.cpu <= 2 * f.baselineCpu), f.startUp.cpu / f.baselineCpu,
                Met(f.refresh.cpu <= 2 * f.baselineCpu), f.refresh.cpu / f.baselineCpu, Met(longestGap <= 100),
                longestGap, memoryGoal, Met(f.peakMb < memoryGoal), Met(medianKey <= 16 && worstKey <= 50),
                Met(f.sortTitle.wall <= 1000), Met(f.selection < 5));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does.
    ReturnLargeBlocksWhenFreed();
    QApplication app(argc, argv);

    QString cacheRoot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-cache"));
    std::vector<int> sizes;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--cache") && i + 1 < arguments.size())
            cacheRoot = arguments[++i];
        else
            sizes.push_back(arguments[i].toInt());
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    QDir().mkpath(cacheRoot);

    std::printf("Editor window: times until each step is done and painted; cpu = processor time of the whole "
                "process (all threads); gap = longest time the window's event loop did not answer\n");
    for (const int movies : sizes) {
        Figures figures;
        if (!Measure(movies, cacheRoot, figures))
            return 1;
        Print(movies, figures);
    }
    return 0;
}
