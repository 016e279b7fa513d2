// move-paths OLD NEW: every stored path under one folder moved to another,
// as 工具 → 批量修改路径… does: a backup first, then one transaction.
#include "cli/Subcommands.h"

#include "pathmove/BulkMove.h"
#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"

namespace selvaro::cli {

namespace {

// The option names are shared by addMovePathsOptions, movePathsUsageProblem and runMovePaths, so
// one spelling change reaches all three.
const QString PicturesOption = QStringLiteral("pictures");
const QString MoviesOption = QStringLiteral("movies");
const QString DryRunOption = QStringLiteral("dry-run");
const QString SkipUnreadableOption = QStringLiteral("skip-unreadable");

void addMovePathsOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("原来的文件夹，例如 \\\\oldsrv\\movies"));
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("新的文件夹，例如 \\\\newsrv\\media\\movies"));
    parser.addOption(QCommandLineOption(PicturesOption, QStringLiteral("只改图片路径")));
    parser.addOption(QCommandLineOption(MoviesOption, QStringLiteral("只改电影文件路径")));
    parser.addOption(QCommandLineOption(DryRunOption, QStringLiteral("只显示将修改多少路径，不修改")));
    parser.addOption(QCommandLineOption(SkipUnreadableOption,
                                        QStringLiteral("路径不是有效 UTF-8 文字的电影保持原样，修改其余的路径（默认：有这样的电影就什么都不改）")));
    AddNoBackupOption(parser);
}

// The only combination refused before the run is --pictures together with --movies.
QString movePathsUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(PicturesOption) && parser.isSet(MoviesOption))
        return QStringLiteral("--pictures 和 --movies 只能选一个（都不选时两种路径都改）");
    return {};
}

int runMovePaths(const CommandRun& run)
{
    const Console& console = run.console;
    // With neither flag set, both picture paths and movie-file paths are moved.
    const MovedColumns columns = run.options.isSet(PicturesOption) ? MovedColumns::Pictures
                                 : run.options.isSet(MoviesOption) ? MovedColumns::MovieFiles
                                                                   : MovedColumns::Both;
    const bool dryRun = run.options.isSet(DryRunOption);
    const QStringList folders = run.options.positionalArguments();
    // The folder pair is checked before the catalog is looked at, so a bad pair fails even in a
    // folder without a usable catalog.
    const Result<FolderMove> move = FolderMove::Make(folders[0], folders[1]);
    if (!move)
        return console.Fail(move.failure());

    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    // A dry run skips the writability check, so a preview also works on a read-only folder.
    if (!dryRun) {
        if (Status writable = RequireWritableFolder(run); !writable)
            return console.Fail(writable.failure());
    }
    Result<CatalogConnection> catalog = OpenCatalog(run.folder);
    if (!catalog)
        return console.Fail(catalog.failure());
    const Result<BulkMovePlan> plan = PlanBulkMove(catalog.value(), move.value(), columns);
    if (!plan)
        return console.Fail(plan.failure());
    // Paths that cannot be read cannot be moved: never passed over unsaid.
    if (const auto& unreadable = plan.value().unreadable; !unreadable.empty()) {
        const QString listed = UnreadablePathsText(unreadable);
        // A real run without --skip-unreadable fails with EILSEQ here, before any backup or write.
        // A dry run, or a run with the flag, only warns.
        if (!dryRun && !run.options.isSet(SkipUnreadableOption))
            return console.Fail(Failure{EILSEQ, QStringLiteral("有 %1 部电影的路径不是有效的 UTF-8 文字，无法修改，"
                                                               "没有修改任何路径（要让它们保持原样、修改其余的路径，请加 --skip-unreadable）：\n%2")
                                                    .arg(unreadable.size())
                                                    .arg(listed)});
        // The list's newlines become "；" so the warning stays on one line.
        console.Warn(QStringLiteral("%1 部电影的路径不是有效的 UTF-8 文字，保持原样：%2")
                         .arg(unreadable.size())
                         .arg(QString(listed).replace(QLatin1Char('\n'), QStringLiteral("；"))));
    }
    console.Line(PreviewText(plan.value().preview));
    // When nothing would change, the run stops after the preview, so no backup file is made for a
    // run that writes nothing.
    if (dryRun || plan.value().rows.empty())
        return ExitDone;

    // The backup comes before the write, so if the backup fails the catalog is left exactly as it
    // was.
    if (Status backedUp = BackUpBeforeChange(run); !backedUp)
        return console.Fail(backedUp.failure());
    if (Status written = WriteBulkMove(catalog.value(), plan.value().rows, MoveDirection::Forward); !written)
        return console.Fail(written.failure());
    console.Line(MovedText(plan.value().preview));
    return ExitDone;
}

} // namespace

Subcommand MovePathsCommand()
{
    return Subcommand{"move-paths", "把电影文件和图片路径中的一个文件夹批量改为另一个（先备份目录）", 2, 2,
                      &addMovePathsOptions, &runMovePaths, &movePathsUsageProblem};
}

} // namespace selvaro::cli
