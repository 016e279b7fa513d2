// backup: a copy of the catalog in tarvio-backups, as the window takes one
// before a change; --list shows the backups there, newest first.
#include "cli/Subcommands.h"

#include "backups/CatalogBackup.h"
#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"

#include <QDateTime>
#include <QDir>

namespace selvaro::cli {

namespace {

const QString ListOption = QStringLiteral("list");

void AddBackupOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(ListOption, QStringLiteral("列出已有的备份（最新的在前），不备份")));
}

int ListTheBackups(const CommandRun& run)
{
    const QString catalogPath = CommandCatalogPath(run);
    const std::vector<ListedBackup> backups = ListBackups(catalogPath);
    if (backups.empty()) {
        run.console.Line(QStringLiteral("没有备份：%1").arg(QDir::toNativeSeparators(BackupFolderOf(catalogPath))));
        return ExitDone;
    }
    // Each line as soon as its backup is read: its table and its count, not
    // every page (a restore checks every page of the one it restores), so
    // the list of 20 backups of a large catalog takes seconds cold, not
    // minutes.
    for (ListedBackup backup : backups) {
        CheckBackup(backup, std::chrono::milliseconds(500), {}, CatalogCheckDepth::TableOnly);
        run.console.Line(BackupLine(backup) + QStringLiteral("  ") + QDir::toNativeSeparators(backup.path));
    }
    return ExitDone;
}

int RunBackup(const CommandRun& run)
{
    if (run.options.isSet(ListOption))
        return ListTheBackups(run);
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return run.console.Fail(ready.failure());
    if (Status writable = RequireWritableFolder(run); !writable)
        return run.console.Fail(writable.failure());
    const Result<QString> taken = TakeBackup(CommandCatalogPath(run), QDateTime::currentDateTime());
    if (!taken)
        return run.console.Fail(taken.failure());
    run.console.Line(QStringLiteral("已备份目录：%1").arg(QDir::toNativeSeparators(taken.value())));
    return ExitDone;
}

} // namespace

Subcommand BackupCommand()
{
    return Subcommand{"backup", "把目录文件备份到目录中的 tarvio-backups 文件夹（--list：列出已有的备份）", 0, 0,
                      &AddBackupOptions, &RunBackup, nullptr};
}

} // namespace selvaro::cli
