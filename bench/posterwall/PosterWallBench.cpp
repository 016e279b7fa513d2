// Times the poster wall on a list of 100,000 and of 1,000,000 movies, whose
// pictures are 1,000 poster files (each shared by many movies):
// - the first pass over the 1,000 uncached pictures: thumbnails made into an
//   empty cache, against plain QImageReader scaled reads of the same files on
//   as many threads;
// - the first screen with every thumbnail cached, from showing the wall until
//   every tile in view has its picture;
// - a scripted scroll through the whole wall: the longest time the window's
//   thread went without answering;
// - the memory the pictures hold, and the resident size it grew by.
//
//   posterwall_bench [movies...]    default 100000 1000000
#include "bench/measure/LoopGaps.h"
#include "bench/measure/Measure.h"
#include "posterwall/PosterWall.h"
#include "thumbnails/ThumbnailCache.h"
#include "toolkit/GridModel.h"
#include "toolkit/GridSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <time.h>
#include <vector>

using namespace selvaro;

namespace {

constexpr int Pictures = 1000;
constexpr QSize PosterSize(800, 1200);
constexpr double FirstScreenGoalMs = 300;
constexpr double GapGoalMs = 16;
constexpr double MemoryGoalMb = 100;
constexpr double RateGoal = 0.8;

// `count` movies whose titles repeat every 1,000, held by no one but here.
class SyntheticMovies final : public GridSource
{
public:
    explicit SyntheticMovies(int count) : m_count(count)
    {
        for (int i = 0; i < Pictures; ++i)
            m_titles.push_back(QStringLiteral("第 %1 部电影：海上的灯塔").arg(i));
    }
    int RowCount() const override { return m_count; }
    QStringView Text(int row, int column) const override
    {
        return column == 1 ? QStringView(m_titles[std::size_t(row % Pictures)]) : QStringView(m_type);
    }
    qint64 Data(int row) const override { return row + 1; }

private:
    int m_count;
    std::vector<QString> m_titles;
    QString m_type = QStringLiteral("剧情");
};

std::vector<QString> WritePosters(const QString& folder)
{
    std::vector<QString> paths;
    QImage poster(PosterSize, QImage::Format_RGB32);
    for (int i = 0; i < Pictures; ++i) {
        // Shades and shapes rather than a flat colour, so that the
        // thumbnails compress as a photograph's would, not to nothing.
        QPainter painter(&poster);
        QLinearGradient shade(0, 0, PosterSize.width(), PosterSize.height());
        shade.setColorAt(0, QColor::fromHsv(i * 37 % 360, 160, 220));
        shade.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 60));
        painter.fillRect(poster.rect(), shade);
        for (int shape = 0; shape < 40; ++shape) {
            painter.setBrush(QColor::fromHsv((i * 13 + shape * 29) % 360, 180, 160 + shape % 90, 140));
            painter.drawEllipse(QPoint((i * 71 + shape * 97) % PosterSize.width(), (i * 53 + shape * 131) % PosterSize.height()),
                                40 + shape * 3, 30 + shape * 4);
        }
        painter.setFont(QFont(QStringLiteral("sans"), 120));
        painter.drawText(poster.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        paths.push_back(QStringLiteral("%1/poster-%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        poster.save(paths.back(), "jpeg", 85);
    }
    return paths;
}

// Milliseconds to read every file scaled to fit a `pixels` square, on
// `threads` threads: the plain way.
double PlainScaledReads(const std::vector<QString>& paths, int pixels, int threads)
{
    return bench::Milliseconds([&] {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < paths.size(); i = next++) {
                    QImageReader reader(paths[i]);
                    reader.setAutoTransform(true);
                    reader.setScaledSize(reader.size().scaled(pixels, pixels, Qt::KeepAspectRatio));
                    if (reader.read().isNull())
                        std::fprintf(stderr, "unreadable: %s\n", qPrintable(paths[i]));
                }
            });
        for (std::thread& worker : workers)
            worker.join();
    });
}

// Milliseconds for the wall's loader to make every thumbnail into `root`.
double LoaderPass(const std::vector<QString>& paths, const QString& root, ThumbnailSize size, int threads)
{
    const ThumbnailCache cache(root);
    ThumbnailLoader loader([cache](const QString& path, ThumbnailSize wanted) { return cache.Thumbnail(path, wanted); },
                           threads);
    int done = 0;
    QObject::connect(&loader, &ThumbnailLoader::Loaded, [&done] { ++done; });
    QObject::connect(&loader, &ThumbnailLoader::Failed, [&done](const QString& path, ThumbnailSize, const Failure& f) {
        std::fprintf(stderr, "failed: %s: %s\n", qPrintable(path), qPrintable(f.description));
        ++done;
    });
    std::vector<ThumbnailLoader::Request> requests;
    for (const QString& path : paths)
        requests.push_back({path, size});
    return bench::Milliseconds([&] {
        loader.Want(requests);
        while (done < int(paths.size()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool AllInViewShown(PosterView& view)
{
    const QRect area = view.viewport()->rect();
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QRect tile = view.visualRect(view.model()->index(row, 1));
        if (tile.top() > area.bottom())
            return true;
        if (tile.intersects(area) && view.StateOf(row) != PosterView::TileState::Shown)
            return false;
    }
    return true;
}

void Measure(int movies, const std::vector<QString>& paths, const QString& root, bool print = true)
{
    GridModel model(3);
    model.SetHeader({QStringLiteral("类型"), QStringLiteral("片名"), QStringLiteral("日期")});
    model.AppendRows(std::make_shared<SyntheticMovies>(movies));
    const long listKb = bench::StatusKilobytes("VmRSS");

    const ThumbnailCache cache(root);
    PosterWall wall([&paths](qint64 rowId) { return PosterView::Picture{paths[std::size_t((rowId - 1) % Pictures)], {}}; },
                    [cache](const QString& path, ThumbnailSize size) { return cache.Thumbnail(path, size); });
    wall.resize(1280, 800);
    PosterView& view = wall.View();

    // The first screen, every thumbnail cached: from the switch to the wall
    // (its model set, shown) until each tile in view has its picture.
    QElapsedTimer clock;
    clock.start();
    view.setModel(&model);
    view.setModelColumn(1);
    wall.show();
    QCoreApplication::processEvents();
    const double laidOut = double(clock.nsecsElapsed()) / 1e6;
    while (!AllInViewShown(view))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double firstScreen = double(clock.nsecsElapsed()) / 1e6;

    // A scripted scroll from top to bottom in 2,000 steps, each step
    // followed by the events it caused (the paint, the thumbnails that came
    // meanwhile): the processor time of each is what the window's thread was
    // held for on an idle machine; the loop's longest gap is the same on the
    // wall clock, which on a loaded machine counts other programs' turns.
    bench::LoopGaps gaps;
    QScrollBar& bar = *view.verticalScrollBar();
    const int steps = 2000;
    const int maximum = bar.maximum();
    double longestWork = 0;
    clock.restart();
    gaps.Start();
    for (int step = 1; step <= steps; ++step) {
        const double before = ThreadCpuMs();
        bar.setValue(int(qint64(maximum) * step / steps));
        QCoreApplication::processEvents();
        longestWork = std::max(longestWork, ThreadCpuMs() - before);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    while (!AllInViewShown(view))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double longest = gaps.Longest();
    gaps.Stop();
    const double scrollMs = double(clock.nsecsElapsed()) / 1e6;
    if (!print)
        return;

    const double picturesMb = double(view.Memory().Bytes()) / (1024.0 * 1024.0);
    const double grownMb = double(bench::StatusKilobytes("VmRSS") - listKb) / 1024.0;
    std::printf("%9d | %8.1f ms (%.2f of %.0f; laid out and drawn at %.1f ms) | %6.1f ms processor (%.2f of %.0f), %6.1f ms wall clock, in %.1f s, "
                "%d steps | %6.1f MB pictures, %6.1f MB resident (%.2f of %.0f)\n",
                movies, firstScreen, firstScreen / FirstScreenGoalMs, FirstScreenGoalMs, laidOut, longestWork,
                longestWork / GapGoalMs, GapGoalMs, longest, scrollMs / 1000, steps, picturesMb, grownMb,
                grownMb / MemoryGoalMb, MemoryGoalMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(QByteArray(argv[i]).toInt());
    if (counts.empty())
        counts = {100000, 1000000};

    QTemporaryDir dir;
    std::fprintf(stderr, "writing %d posters of %dx%d...\n", Pictures, PosterSize.width(), PosterSize.height());
    const std::vector<QString> paths = WritePosters(dir.path());
    const int threads = std::max(2, QThread::idealThreadCount());
    const ThumbnailSize size = ThumbnailSize::Large; // the wall's default tiles

    // The first pass: the plain reads once to bring the files into the
    // page cache, then each way timed on an empty cache, alternately.
    PlainScaledReads(paths, Pixels(size), threads);
    std::vector<double> plain;
    std::vector<double> made;
    // POSTERWALL_BENCH_RUNS=1: one run, to look at the wall's figures sooner.
    const int runs = std::max(1, qEnvironmentVariableIntValue("POSTERWALL_BENCH_RUNS") ?: 3);
    for (int run = 0; run < runs; ++run) {
        plain.push_back(PlainScaledReads(paths, Pixels(size), threads));
        made.push_back(LoaderPass(paths, dir.filePath(QStringLiteral("cache%1/thumbnails").arg(run)), size, threads));
    }
    const double plainMs = bench::Median(plain);
    const double madeMs = bench::Median(made);
    std::printf("First pass over %d uncached %dx%d JPEG posters into %d px thumbnails, %d threads, medians of %d "
                "(load %s):\n",
                Pictures, PosterSize.width(), PosterSize.height(), Pixels(size), threads, runs,
                bench::LoadAverage().trimmed().constData());
    std::printf("  baseline plain QImageReader scaled read: %8.1f ms (%6.1f pictures/s)\n", plainMs,
                Pictures * 1000.0 / plainMs);
    std::printf("  wall's loader, into the shared cache:    %8.1f ms (%6.1f pictures/s)\n", madeMs,
                Pictures * 1000.0 / madeMs);
    std::printf("  rate ratio loader/baseline: %.2f (goal >= %.1f)\n\n", plainMs / madeMs, RateGoal);

    const QString root = dir.filePath(QStringLiteral("cache0/thumbnails"));
    // The window's fonts and style are loaded before the first switch to
    // the wall (the list showed them): a small wall shown first takes that
    // cost, once, out of the figures.
    Measure(1000, paths, root, false);
    std::printf("   movies | first screen, cached        | longest hold of the window's thread while scrolling | "
                "memory above the list's\n");
    for (const int movies : counts)
        Measure(movies, paths, root);
    return 0;
}
