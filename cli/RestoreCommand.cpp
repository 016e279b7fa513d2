// restore FILE: a backup put in place of the catalog, after a backup of the
// catalog as it is, as 文件 → 恢复备份… does.
#include "cli/Subcommands.h"

#include "backups/CatalogBackup.h"
#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace selvaro::cli {

namespace {

void AddRestoreOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("要恢复的备份：文件的路径，或 tarvio-backups 中备份的文件名"));
}

// FILE as given, else, when it is a bare name, that backup of the folder.
QString BackupFileFor(const QString& argument, const QString& catalogPath)
{
    const QFileInfo given(argument);
    if (given.exists() || argument.contains(QLatin1Char('/')))
        return given.absoluteFilePath();
    const QString inBackups = QDir(BackupFolderOf(catalogPath)).filePath(argument);
    return QFileInfo::exists(inBackups) ? inBackups : given.absoluteFilePath();
}

int RunRestore(const CommandRun& run)
{
    // A missing or broken catalog is what a restore is for; only an Access
    // catalog is sent to import-access first.
    if (run.folderState.hasCatalog) {
        if (Status ready = RequireSqliteCatalog(run); !ready)
            return run.console.Fail(ready.failure());
    }
    if (Status writable = RequireWritableFolder(run); !writable)
        return run.console.Fail(writable.failure());
    const QString catalogPath = CommandCatalogPath(run);
    const QString backupPath = BackupFileFor(run.options.positionalArguments().first(), catalogPath);
    if (SameFile(backupPath, catalogPath))
        return run.console.Fail(Failure{EINVAL, QStringLiteral("“%1”就是目录文件本身，不能用它恢复").arg(backupPath)});

    const Result<RestoreOutcome> restored = RestoreCatalog(catalogPath, backupPath, QDateTime::currentDateTime());
    if (!restored)
        return run.console.Fail(restored.failure());
    run.console.Line(QStringLiteral("已恢复备份：%1").arg(QDir::toNativeSeparators(backupPath)));
    for (const QString& line : RestoreOutcomeLines(restored.value(), catalogPath))
        run.console.Line(line);
    return ExitDone;
}

} // namespace

Subcommand RestoreCommand()
{
    return Subcommand{"restore", "用备份替换目录文件（替换之前先备份当前的目录；目录文件缺失或损坏时保留原文件后放入备份）", 1, 1, &AddRestoreOptions, &RunRestore, nullptr};
}

} // namespace selvaro::cli
