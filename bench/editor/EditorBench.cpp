// Times the editor window on large catalogs: StartUp (open, list, counts,
// types) and a row selection in the middle of the list, beside the same
// statements run straight through SQLite on the same file; and the peak
// memory of the process.
//
//   editor_bench [movies ...]      default: 1000 10000 100000
//
// Sizes run in the order given, in one process, so the peak memory printed
// for a size includes the sizes before it; run one size alone to see its own.
#include "CatalogStore.h"
#include "Form_Server.h"
#include "Measure.h"
#include "SampleCatalog.h"
#include "serverset.h"
#include "toolkit/FlexGrid.h"
#include "ScriptedToolkit.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <vector>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;

namespace {

constexpr int StartUpRuns = 7;
constexpr int SelectionRuns = 51;
constexpr int BaselineRuns = 7;

// The statements the store runs for the listing, the types and the fetch.
constexpr char ListStatement[] = "SELECT type, name, date FROM mov ORDER BY rowid";
constexpr char TypeStatement[] = "SELECT type FROM mov GROUP BY type";
constexpr char FetchStatement[] =
    "SELECT type, ul, name, man, page, date, note FROM mov WHERE name = ? ORDER BY rowid LIMIT 1";

// The title of the movie the listing shows in the middle.
QString MiddleTitle(const QString& folder)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return QString();
    const auto movies = ListMovies(catalog.value());
    return movies && !movies.value().empty() ? movies.value()[movies.value().size() / 2].name : QString();
}

volatile std::size_t Sink = 0;

std::size_t ReadAll(sqlite3_stmt* statement, int columns)
{
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < columns; ++column) {
            sqlite3_column_text(statement, column);
            bytes += std::size_t(sqlite3_column_bytes(statement, column));
        }
    return bytes;
}

// Open, the listing and the type list, close: what StartUp asks of SQLite.
double BaselineListing(const QByteArray& path)
{
    return Milliseconds([&] {
        sqlite3* database = nullptr;
        sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
        for (const auto& [sql, columns] : {std::pair{ListStatement, 3}, std::pair{TypeStatement, 1}}) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
            Sink = Sink + ReadAll(statement, columns);
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
    });
}

// One fetch by title on an open connection with the statement prepared, as
// the store keeps it between selections.
double BaselineFetch(const QByteArray& path, const QByteArray& title)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, FetchStatement, -1, &statement, nullptr);
    std::vector<double> times;
    for (int run = 0; run < SelectionRuns; ++run)
        times.push_back(Milliseconds([&] {
            sqlite3_bind_text(statement, 1, title.constData(), int(title.size()), SQLITE_STATIC);
            Sink = Sink + ReadAll(statement, 7);
            sqlite3_reset(statement);
        }));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return Median(times);
}

struct Figures
{
    double baselineListing = 0;
    double startUp = 0;
    double startUpPainted = 0;
    double baselineFetch = 0;
    double selection = 0;
    long peakKb = 0;
};

bool Measure(int movies, Figures& figures)
{
    QTemporaryDir folder;
    std::fprintf(stderr, "writing a catalog of %d movies...\n", movies);
    if (const QString error = bench::WriteSampleCatalog(folder.path(), movies); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(error));
        return false;
    }
    const QByteArray path = QDir(folder.path()).filePath(QString::fromUtf8(CatalogFileName)).toUtf8();
    const QString middleTitle = MiddleTitle(folder.path());

    std::vector<double> baseline;
    for (int run = 0; run < BaselineRuns; ++run)
        baseline.push_back(BaselineListing(path));
    figures.baselineListing = Median(baseline);
    figures.baselineFetch = BaselineFetch(path, middleTitle.toUtf8());

    ScriptedToolkit kit;
    ScriptedMessageBox* messages = kit.messages;
    Form_Server form(folder.path(), kit.Take());
    form.show();
    QCoreApplication::processEvents();
    form.Form_Load();

    std::vector<double> startUps;
    std::vector<double> painted;
    for (int run = 0; run < StartUpRuns; ++run) {
        startUps.push_back(Milliseconds([&] {
            if (!serverset::StartUp(form))
                std::fprintf(stderr, "StartUp failed\n");
        }));
        painted.push_back(Milliseconds([&] {
            if (!serverset::StartUp(form))
                std::fprintf(stderr, "StartUp failed\n");
            form.repaint();
            QCoreApplication::processEvents();
        }));
    }
    figures.startUp = Median(startUps);
    figures.startUpPainted = Median(painted);
    if (form.MSFlexGrid1().Rows() != movies + 1) {
        std::fprintf(stderr, "the grid shows %d rows, not %d\n", form.MSFlexGrid1().Rows() - 1, movies);
        return false;
    }

    // Alternate between the middle row and the next, so every selection is a
    // change of the current cell.
    const int middle = 1 + movies / 2;
    std::vector<double> selections;
    for (int run = 0; run < SelectionRuns; ++run) {
        const int row = middle + run % 2;
        selections.push_back(Milliseconds([&] { (void)form.MSFlexGrid1().SetCurrentCell(row, 1); }));
        if (form.State().CurrentName != form.MSFlexGrid1().TextMatrix(row, 1).value() || form.State().AddMode) {
            std::fprintf(stderr, "row %d did not load its movie\n", row);
            return false;
        }
    }
    figures.selection = Median(selections);
    if (!messages->History().isEmpty()) {
        std::fprintf(stderr, "the window reported: %s\n", qPrintable(messages->History().first().text));
        return false;
    }
    figures.peakKb = bench::StatusKilobytes("VmHWM");
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    std::printf("Editor window, medians in ms (StartUp %d runs, selection %d runs); baseline = the same statements "
                "straight through SQLite\n",
                StartUpRuns, SelectionRuns);
    std::printf("%8s | %10s %9s %6s %12s | %10s %9s %6s | %10s\n", "movies", "base list", "StartUp", "ratio",
                "+paint", "base fetch", "select", "ratio", "VmHWM MB");
    std::map<int, Figures> results;
    for (const int movies : sizes) {
        Figures figures;
        if (!Measure(movies, figures))
            return 1;
        results[movies] = figures;
        std::printf("%8d | %10.2f %9.2f %6.2f %12.2f | %10.3f %9.3f %6.1f | %10.1f\n", movies, figures.baselineListing,
                    figures.startUp, figures.startUp / figures.baselineListing, figures.startUpPainted,
                    figures.baselineFetch, figures.selection, figures.selection / figures.baselineFetch,
                    double(figures.peakKb) / 1024.0);
        std::fflush(stdout);
    }
    if (results.count(10000) && results.count(100000)) {
        const Figures& small = results[10000];
        const Figures& large = results[100000];
        std::printf("growth 10k -> 100k (10.0 = linear): StartUp x%.1f, baseline x%.1f, selection x%.2f\n",
                    large.startUp / small.startUp, large.baselineListing / small.baselineListing,
                    large.selection / small.selection);
    }
    if (results.count(100000)) {
        const Figures& large = results[100000];
        std::printf("targets at 100k: StartUp <= 2x baseline: %s (%.2fx); selection < 5 ms: %s (%.3f ms); "
                    "peak < 150 MB: %s (%.1f MB)\n",
                    large.startUp <= 2 * large.baselineListing ? "met" : "MISSED", large.startUp / large.baselineListing,
                    large.selection < 5 ? "met" : "MISSED", large.selection,
                    large.peakKb < 150 * 1024 ? "met" : "MISSED", double(large.peakKb) / 1024.0);
    }
    return 0;
}
