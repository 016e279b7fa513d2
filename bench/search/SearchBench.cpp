// Times find-as-you-type on a large catalog in the real window: each
// keystroke of "yingxiong" and the clearing, including the list's update;
// StartUp, until the window is ready and until the search's index (built off
// the window's thread) is ready too; a selection in the found list; texts
// that must be taken literally; and the process's peak memory. Baselines,
// run in the same process: a plain substring scan of the titles for each
// keystroke, the listing statements straight through SQLite for StartUp, and
// the fetch statement for the selection.
//
// A keystroke is timed until Qt has painted what it changed (the field, the
// list and the status line); a paint of the list is checked for each one.
// The figures of a keystroke with the whole window repainted follow. Each
// time is given on the wall clock and as the window thread's processor time,
// which a loaded machine does not inflate; the load average is printed.
//
//   search_bench [movies]      default: 100000
#include "catalog/CatalogStore.h"
#include "editor/Form_Server.h"
#include "editor/LargeBlocks.h"
#include "bench/sample-catalog/ListingBaseline.h"
#include "bench/measure/Measure.h"
#include "editor/MovieSearch.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "editor/serverset.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "tests/support/ScriptedToolkit.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;
using bench::Timed;
using bench::Timing;

namespace {

constexpr int Rounds = 5;
constexpr int SelectionRuns = 51;
// Keeps the compiler from dropping searches whose results nobody uses.
volatile std::size_t Sink = 0;

Timing BaselineListing(const QByteArray& path)
{
    return Timed([&] { bench::RunListingStatements(path); });
}

// Wall-clock and processor times of a series of runs.
struct Series
{
    std::vector<double> wall;
    std::vector<double> cpu;

    void Add(const Timing& timing)
    {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
    double MedianWall() const { return Median(wall); }
    double MedianCpu() const { return Median(cpu); }
    double WorstWall() const { return wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()); }
    double WorstCpu() const { return cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()); }
};

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop, answering as the window does, until the search of
// the text typed has shown its movies.
void AwaitSearch(const MovieSearch& search)
{
    while (search.Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The field's text set as a keystroke sets it, and what it changed painted.
Timing Keystroke(Form_Server& form, const QString& text)
{
    return Timed([&] {
        form.Search().Field().setText(text);
        AwaitSearch(form.Search());
        QCoreApplication::processEvents();
    });
}

// The same, with the whole window repainted.
Timing KeystrokeRepaintingAll(Form_Server& form, const QString& text)
{
    return Timed([&] {
        form.Search().Field().setText(text);
        AwaitSearch(form.Search());
        form.repaint();
        QCoreApplication::processEvents();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does.
    ReturnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    const int movies = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir folder;
    std::fprintf(stderr, "writing a catalog of %d movies...\n", movies);
    if (const QString error = bench::WriteSampleCatalog(folder.path(), movies); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray path = QDir(folder.path()).filePath(QString::fromUtf8(CatalogFileName)).toUtf8();
    const QByteArray loadBefore = bench::LoadAverage();
    bench::ResetPeakMemory();

    ScriptedToolkit kit;
    ScriptedMessageBox* messages = kit.messages;
    Form_Server form(folder.path(), kit.Take());
    form.show();
    QCoreApplication::processEvents();
    form.Form_Load();

    // StartUp against the listing statements: until the window is ready, and
    // until the index is ready too.
    std::vector<double> untilIndexed;
    Series startUps, baseList;
    for (int run = 0; run < Rounds; ++run) {
        baseList.Add(BaselineListing(path));
        const Timing ready = Timed([&] { (void)serverset::StartUp(form); });
        const double rest = Milliseconds([&] { form.Search().WaitForIndex(); });
        startUps.Add(ready);
        untilIndexed.push_back(ready.wall + rest);
    }
    QCoreApplication::processEvents();

    // Keystrokes: y, yi, ..., yingxiong, then clearing; the baseline scans the
    // titles for the same text, those the list holds, so that no copy of
    // them counts towards the peak memory.
    const GridModel& titles = form.MSFlexGrid1().Model();
    const QString word = QStringLiteral("yingxiong");
    PaintCounter listPaints;
    form.MSFlexGrid1().viewport()->installEventFilter(&listPaints);
    Series strokes, wholeStrokes;
    std::vector<double> scans;
    std::vector<int> shown;
    bool everyStrokePainted = true;
    for (int round = 0; round < Rounds; ++round) {
        for (qsizetype length = 1; length <= word.size() + 1; ++length) {
            const QString text = length <= word.size() ? word.left(length) : QString();
            scans.push_back(Milliseconds([&] {
                int found = 0;
                for (int row = 0; row < titles.SourceRows(); ++row)
                    found += titles.SourceCell(row, 1).contains(text, Qt::CaseInsensitive) ? 1 : 0;
                Sink = Sink + std::size_t(found);
            }));
            const int paintsBefore = listPaints.paints;
            strokes.Add(Keystroke(form, text));
            everyStrokePainted = everyStrokePainted && listPaints.paints > paintsBefore;
            if (round == 0)
                shown.push_back(form.MSFlexGrid1().Rows() - 1);
        }
    }
    for (int round = 0; round < Rounds; ++round)
        for (qsizetype length = 1; length <= word.size() + 1; ++length)
            wholeStrokes.Add(KeystrokeRepaintingAll(form, length <= word.size() ? word.left(length) : QString()));
    form.MSFlexGrid1().viewport()->removeEventFilter(&listPaints);

    // Selection in the found list.
    form.Search().Field().setText(QStringLiteral("ying"));
    AwaitSearch(form.Search());
    QCoreApplication::processEvents();
    const int found = form.MSFlexGrid1().Rows() - 1;
    std::vector<double> selections;
    for (int run = 0; run < SelectionRuns && found >= 2; ++run) {
        const int row = 1 + run % 2;
        selections.push_back(Milliseconds([&] { (void)form.MSFlexGrid1().SetCurrentCell(row, 1); }));
        if (form.State().CurrentName != form.MSFlexGrid1().TextMatrix(row, 1).value() || form.State().AddMode) {
            std::fprintf(stderr, "row %d did not load its movie\n", row);
            return 1;
        }
    }
    const Result<qint64> firstShown = form.MSFlexGrid1().RowData(1);
    const double baseFetch = bench::MedianFetchMilliseconds(path, firstShown ? firstShown.value() : 0, SelectionRuns);

    // Texts taken literally: each typed at once after an empty field.
    const QList<std::pair<const char*, QString>> literal = {
        {"quotes", QStringLiteral("\"'\"")},
        {"backslashes", QStringLiteral("\\\\n\\")},
        {"regex", QStringLiteral(".*[a-z]+(x|y)?$")},
        {"non-BMP", QStringLiteral("𠀀𠮷")},
        {"10,000 a", QString(10000, QLatin1Char('a'))},
        {"10,000 mixed", QString(10000, QLatin1Char('y')).replace(5000, 3, QStringLiteral("英雄y"))},
    };
    std::vector<std::pair<const char*, Timing>> literalTimes;
    for (const auto& [name, text] : literal) {
        Keystroke(form, QString());
        literalTimes.emplace_back(name, Keystroke(form, text));
    }
    Keystroke(form, QString());

    // Sorting by title (pinyin collation) on a click; the second click
    // reverses the order the first one made. The title order is made on the
    // index's thread after each refresh; a click at once after StartUp waits
    // for it.
    const double sortTitle = Milliseconds([&] { form.Search().SortBy(1); QCoreApplication::processEvents(); });
    const double sortReversed = Milliseconds([&] { form.Search().SortBy(1); QCoreApplication::processEvents(); });
    const double sortDefault = Milliseconds([&] { form.Search().SortBy(0); QCoreApplication::processEvents(); });
    const double startUpThenSort = Milliseconds([&] {
        (void)serverset::StartUp(form);
        form.Search().SortBy(1);
        QCoreApplication::processEvents();
    });
    form.Search().SortBy(0);

    if (!messages->History().isEmpty()) {
        std::fprintf(stderr, "the window reported: %s\n", qPrintable(messages->History().first().text));
        return 1;
    }
    const long peakKb = bench::StatusKilobytes("VmHWM");

    const QByteArray loadAfter = bench::LoadAverage();

    const double scanMedian = Median(scans);
    const double scanWorst = *std::max_element(scans.begin(), scans.end());
    const double baseListing = baseList.MedianWall();
    std::printf("Search on %d movies, %d rounds, times in ms (wall clock; cpu = the window thread's processor time)\n",
                movies, Rounds);
    std::printf("load average before: %s; after: %s\n", loadBefore.constData(), loadAfter.constData());
    std::printf("movies shown after each keystroke:");
    for (const int count : shown)
        std::printf(" %d", count);
    std::printf("\n");
    std::printf("each keystroke's median, wall (cpu):");
    const std::size_t strokesPerRound = std::size_t(word.size()) + 1;
    for (std::size_t stroke = 0; stroke < strokesPerRound; ++stroke) {
        Series one;
        for (std::size_t at = stroke; at < strokes.wall.size(); at += strokesPerRound)
            one.Add({strokes.wall[at], strokes.cpu[at]});
        const QString text = stroke < std::size_t(word.size()) ? word.left(qsizetype(stroke) + 1) : QStringLiteral("(cleared)");
        std::printf(" %s %.1f (%.1f)", qPrintable(text), one.MedianWall(), one.MedianCpu());
    }
    std::printf("\n");
    std::printf("keystroke incl. the list's update (list painted every time: %s): median %.2f (cpu %.2f), worst %.2f "
                "(cpu %.2f) | baseline title scan: median %.2f, worst %.2f | ratio median %.2f, worst %.2f\n",
                everyStrokePainted ? "yes" : "NO", strokes.MedianWall(), strokes.MedianCpu(), strokes.WorstWall(),
                strokes.WorstCpu(), scanMedian, scanWorst, strokes.MedianWall() / scanMedian,
                strokes.WorstWall() / scanWorst);
    std::printf("keystroke with the whole window repainted: median %.2f (cpu %.2f), worst %.2f (cpu %.2f)\n",
                wholeStrokes.MedianWall(), wholeStrokes.MedianCpu(), wholeStrokes.WorstWall(), wholeStrokes.WorstCpu());
    std::printf("StartUp until the window is ready: median %.2f (cpu %.2f) | until the index is ready too: %.2f | "
                "baseline listing statements %.2f (cpu %.2f) | ratio %.2f (cpu %.2f), with the index %.2f\n",
                startUps.MedianWall(), startUps.MedianCpu(), Median(untilIndexed), baseListing, baseList.MedianCpu(),
                startUps.MedianWall() / baseListing, startUps.MedianCpu() / baseList.MedianCpu(),
                Median(untilIndexed) / baseListing);
    if (!selections.empty())
        std::printf("selection in the found list (%d shown): median %.3f, worst %.3f | baseline fetch %.3f | ratio %.1f\n",
                    found, Median(selections), *std::max_element(selections.begin(), selections.end()), baseFetch,
                    Median(selections) / baseFetch);
    for (const auto& [name, time] : literalTimes)
        std::printf("literal text %-13s: %.2f (cpu %.2f; ratio to the median title scan %.2f)\n", name, time.wall,
                    time.cpu, time.wall / scanMedian);
    std::printf("sort by title: %.1f; reversed: %.1f; back to the list's order: %.1f; StartUp and a sort by title at "
                "once: %.1f (StartUp alone %.1f)\n",
                sortTitle, sortReversed, sortDefault, startUpThenSort, startUps.MedianWall());
    std::printf("peak memory (VmHWM): %.1f MB\n", double(peakKb) / 1024.0);
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("targets, wall clock: keystroke median <= 16 ms: %s; worst <= 50 ms: %s; StartUp with the index <= 2x: %s; selection "
                "< 5 ms: %s; peak < 150 MB: %s\n",
                verdict(strokes.MedianWall() <= 16), verdict(strokes.WorstWall() <= 50),
                verdict(Median(untilIndexed) <= 2 * baseListing),
                verdict(!selections.empty() && Median(selections) < 5), verdict(peakKb < 150 * 1024));
    std::printf("targets, processor time: keystroke median <= 16 ms: %s; worst <= 50 ms: %s\n",
                verdict(strokes.MedianCpu() <= 16), verdict(strokes.WorstCpu() <= 50));
    return 0;
}
