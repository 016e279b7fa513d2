// The window's safety net on a large catalog, as an operator meets it: 文件 →
// 恢复备份… with 20 backups beside the catalog (until the list is offered,
// and until every backup in it has been checked), undo of a batch change of
// 50,000 movies, and a restore of a backup, each until the list shows the
// catalog again. For each it prints the longest time the window's event loop
// went without answering (the goal: 100 ms) and the wall time.
//
//   safety_window_bench [--cache DIR] [movies ...]      default: 100000
//
// Catalogs are generated once into DIR (default: bench-cache beside the
// program's bin folder) and copied from there for each run.
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "bench/measure/LoopGaps.h"
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "catalog/CatalogStore.h"
#include "catalog/MovieBatch.h"
#include "editor/Form_Server.h"
#include "editor/LargeBlocks.h"
#include "editor/MovieSearch.h"
#include "editor/safety/SafetyDialogs.h"
#include "editor/safety/SafetyJobs.h"
#include "tests/support/ScriptedToolkit.h"
#include "toolkit/FlexGrid.h"
#include "undo/BatchCommand.h"
#include "undo/CatalogHistory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace selvaro;

namespace {

constexpr int Backups = 20;
constexpr int BatchMovies = 50000;

void RunLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Await(const std::function<bool()>& done, int limitMs = 1200000)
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

struct Step
{
    double wall = 0;
    double gap = 0;
};

// `action` runs from the event loop, which then runs until `done`.
Step RunStep(bench::LoopGaps& gaps, const std::function<void()>& action, const std::function<bool()>& done)
{
    bool acted = false;
    QElapsedTimer wall;
    wall.start();
    gaps.Start();
    QTimer::singleShot(0, qApp, [&] {
        action();
        acted = true;
    });
    if (!Await([&] { return acted && done(); }))
        std::fprintf(stderr, "a step did not end\n");
    Step step{double(wall.nsecsElapsed()) / 1e6, gaps.Longest()};
    gaps.Stop();
    return step;
}

// Answers the backup list: notes when it was offered, runs the event loop
// as the dialog would until every backup is checked, then chooses `choice`
// (none: cancelled).
class BenchDialogs final : public SafetyDialogs
{
public:
    std::optional<QString> choice;
    QElapsedTimer* clock = nullptr;
    double offeredAt = -1;
    bool answered = false;

    std::optional<ListedBackup> ChooseBackup(QWidget*, BackupList& list) override
    {
        offeredAt = double(clock->nsecsElapsed()) / 1e6;
        if (!Await([&] { return !list.Checking(); }))
            std::fprintf(stderr, "the checks did not end\n");
        answered = true;
        for (const ListedBackup& backup : list.Backups())
            if (choice && backup.path == *choice)
                return backup;
        return std::nullopt;
    }
    std::optional<PathMoveRequest> AskPathMove(QWidget*, const QString&, std::optional<int>) override
    {
        return std::nullopt;
    }
};

// The first `count` movies of the catalog, as the list shows them.
std::vector<ListedMovie> FirstMovies(const QString& catalogPath, int count)
{
    std::vector<ListedMovie> movies;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(catalogPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, type, name, date FROM mov ORDER BY rowid LIMIT ?", -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, count);
    const auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    };
    while (sqlite3_step(statement) == SQLITE_ROW)
        movies.push_back({sqlite3_column_int64(statement, 0), text(1), text(2), text(3)});
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return movies;
}

QString CatalogFor(int movies, const QString& cacheRoot, const QString& scratch)
{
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

bool Measure(int movies, const QString& cacheRoot)
{
    QTemporaryDir scratch;
    const QString folder = CatalogFor(movies, cacheRoot, scratch.path());
    if (folder.isEmpty())
        return false;
    const QString catalogPath = QDir(folder).filePath(QString::fromUtf8(CatalogFileName));
    // Backups of 20 days, copies of the catalog as the backup takes them.
    const QString backupFolder = BackupFolderOf(catalogPath);
    QDir().mkpath(backupFolder);
    for (int day = 0; day < Backups; ++day) {
        const BackupStamp stamp{QDate(2026, 1, 1).addDays(day), QTime(12, 0), 1};
        if (!QFile::copy(catalogPath, QDir(backupFolder).filePath(BackupFileName(stamp)))) {
            std::fprintf(stderr, "cannot copy a backup\n");
            return false;
        }
    }

    bench::LoopGaps gaps;
    ScriptedToolkit kit;
    Form_Server form(folder, kit.Take());
    auto owned = std::make_unique<BenchDialogs>();
    BenchDialogs& dialogs = *owned;
    form.SetSafetyDialogs(std::move(owned));
    FlexGrid& grid = form.MSFlexGrid1();
    MovieSearch& search = form.Search();
    const auto listed = [&] { return grid.Rows() == movies + 1 && search.IndexReady(); };
    form.show();
    if (!Await(listed)) {
        std::fprintf(stderr, "the list shows %d rows, not %d\n", grid.Rows() - 1, movies);
        return false;
    }
    RunLoop(500);

    // The backup list, cancelled once offered.
    QElapsedTimer clock;
    dialogs.clock = &clock;
    clock.start();
    const Step list = RunStep(gaps, [&] { form.RestoreFromBackup(); }, [&] { return dialogs.answered; });
    const double offered = dialogs.offeredAt;

    // Undo of a batch change of 50,000 movies.
    BatchEdit edit;
    edit.date = QStringLiteral("2020-02-02");
    Result<BatchRecord> changed =
        ChangeMovies(form.State().CatalogConnection, FirstMovies(catalogPath, BatchMovies), edit);
    if (!changed) {
        std::fprintf(stderr, "batch: %s\n", qPrintable(changed.failure().description));
        return false;
    }
    form.History().Record(std::make_unique<BatchCommand>(BatchChangeStepText(BatchMovies),
                                                         [&form] { return &form.State().CatalogConnection; },
                                                         std::move(changed).value()));
    const Step undo = RunStep(gaps, [&] { form.UndoChange(); },
                              [&] { return !form.SafetyWork().Busy() && !form.History().CanUndo() && listed(); });
    RunLoop(500);

    // A restore of the newest backup, until the list shows it.
    dialogs.answered = false;
    dialogs.choice = QDir(backupFolder).filePath(BackupFileName({QDate(2026, 1, 1).addDays(Backups - 1), QTime(12, 0), 1}));
    const Step restore = RunStep(gaps, [&] { form.RestoreFromBackup(); },
                                 [&] {
                                     return !form.SafetyWork().Busy()
                                         && form.History().UndoText() == QStringLiteral("恢复备份") && listed();
                                 });
    if (kit.messages->History().size() < 2)
        std::fprintf(stderr, "the restore showed %lld boxes\n", qlonglong(kit.messages->History().size()));

    const auto met = [](double gap) { return gap <= 100 ? "met" : "NOT met"; };
    std::printf("%d movies, %d backups (warm cache)\n", movies, Backups);
    std::printf("  backup list: offered after %8.1f ms, all checked after %8.1f ms   longest gap %8.1f ms (%s)\n",
                offered, list.wall, list.gap, met(list.gap));
    std::printf("  undo of a batch of %d: %8.1f ms   longest gap %8.1f ms (%s)\n", BatchMovies, undo.wall, undo.gap,
                met(undo.gap));
    std::printf("  restore: %8.1f ms   longest gap %8.1f ms (%s)\n", restore.wall, restore.gap, met(restore.gap));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
        sizes = {100000};
    QDir().mkpath(cacheRoot);
    for (const int movies : sizes)
        if (!Measure(movies, cacheRoot))
            return 1;
    return 0;
}
