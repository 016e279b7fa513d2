// move-paths OLD NEW: every stored path under one folder moved to another,
// as 工具 → 批量修改路径… does: a backup first, then one transaction.
#include "Subcommands.h"

#include "BulkMove.h"
#include "CommandCatalog.h"
#include "ExitCodes.h"

namespace selvaro::cli {

namespace {

const QString PicturesOption = QStringLiteral("pictures");
const QString MoviesOption = QStringLiteral("movies");
const QString DryRunOption = QStringLiteral("dry-run");

void addMovePathsOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("原来的文件夹，例如 \\\\oldsrv\\movies"));
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("新的文件夹，例如 \\\\newsrv\\media\\movies"));
    parser.addOption(QCommandLineOption(PicturesOption, QStringLiteral("只改图片路径")));
    parser.addOption(QCommandLineOption(MoviesOption, QStringLiteral("只改电影文件路径")));
    parser.addOption(QCommandLineOption(DryRunOption, QStringLiteral("只显示将修改多少路径，不修改")));
    AddNoBackupOption(parser);
}

QString movePathsUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(PicturesOption) && parser.isSet(MoviesOption))
        return QStringLiteral("--pictures 和 --movies 只能选一个（都不选时两种路径都改）");
    return {};
}

int runMovePaths(const CommandRun& run)
{
    const Console& console = run.console;
    const MovedColumns columns = run.options.isSet(PicturesOption) ? MovedColumns::Pictures
                                 : run.options.isSet(MoviesOption) ? MovedColumns::MovieFiles
                                                                   : MovedColumns::Both;
    const bool dryRun = run.options.isSet(DryRunOption);
    const QStringList folders = run.options.positionalArguments();
    const Result<FolderMove> move = FolderMove::Make(folders[0], folders[1]);
    if (!move)
        return console.Fail(move.failure());

    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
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
    console.Line(PreviewText(plan.value().preview));
    if (dryRun || plan.value().rows.empty())
        return ExitDone;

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
