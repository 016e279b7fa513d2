/*
 * Gathers the catalog steps that the command-line subcommands share: finding the catalog file in
 * the run's folder, refusing a missing or Access-format catalog, creating an empty one, comparing
 * files and taking a backup before a change. CatalogMadeForImport chooses where an import writes.
 * When a catalog already exists, it is opened directly. When there is no catalog and no backup, a
 * scratch catalog is created that Keep later moves into place. Failures come back as a Failure
 * with an errno-style number and a message naming the catalog and, where backups exist, how to
 * restore one.
 */
#include "cli/CommandCatalog.h"

#include "backups/CatalogBackup.h"
#include "catalogfolder/CatalogFileFormat.h"
#include "catalogfolder/CatalogFolder.h"
#include "catalog/CatalogStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace selvaro::cli {

namespace {

const QString NoBackupOption = QStringLiteral("no-backup");

} // namespace

QString CommandCatalogPath(const CommandRun& run)
{
    return CatalogFileIn(run.folder);
}

Failure MissingCatalogFailure(const CommandRun& run)
{
    QString description = QStringLiteral("目录中没有目录文件 tarvio.mdb：%1").arg(run.folder);
    const std::vector<ListedBackup> backups = ListBackups(CommandCatalogPath(run));
    // The front backup is named as the newest, which relies on ListBackups putting the newest
    // first.
    if (!backups.empty())
        description += QStringLiteral("；文件夹[%1]里有[%2]个备份，最新的是[%3]，可以用 selvaro-catalog restore %4 恢复")
                           .arg(QDir::toNativeSeparators(BackupFolderOf(CommandCatalogPath(run))))
                           .arg(backups.size())
                           .arg(BackupLine(backups.front()), QFileInfo(backups.front().path).fileName());
    return Failure{ENOENT, description};
}

Status RequireSqliteCatalog(const CommandRun& run)
{
    const QString catalogPath = CommandCatalogPath(run);
    // Only the folder state is trusted here; the file's format is read afterwards.
    if (!run.folderState.hasCatalog)
        return MissingCatalogFailure(run);
    const Result<CatalogFileFormat> format = ReadCatalogFileFormat(catalogPath);
    if (!format)
        return format.failure();
    if (format.value().kind == CatalogFileFormat::Access)
        return Failure{26, QStringLiteral("这是 Access 格式的目录文件，请先用 selvaro-catalog import-access %1 把它转换为 SQLite 格式")
                               .arg(catalogPath)};
    return Succeeded();
}

Status CreateEmptyCatalog(const CommandRun& run)
{
    const QString catalogPath = CommandCatalogPath(run);
    // lstat, so that a dangling symlink in place of the catalog also counts as present and nothing
    // is created.
    struct stat there {};
    if (::lstat(QFile::encodeName(catalogPath).constData(), &there) == 0)
        return Failure{EEXIST, QStringLiteral("目录中已经有目录文件，没有任何改变：%1").arg(catalogPath)};
    // Opening a missing catalog makes the new, empty one.
    const Result<CatalogConnection> catalog = OpenCatalog(run.folder);
    if (!catalog)
        return catalog.failure();
    run.console.Line(QStringLiteral("已新建空的电影目录：%1").arg(QDir::toNativeSeparators(catalogPath)));
    return Succeeded();
}

CatalogMadeForImport::CatalogMadeForImport(const CommandRun& run)
    : m_run(run)
    , m_status(Succeeded())
{
    // With a catalog in place the import writes into it directly, and leftover scratch files are
    // removed first.
    if (run.folderState.hasCatalog) {
        RemoveScratchLeftovers(CommandCatalogPath(run));
        return;
    }
    // With backups but no catalog, the import is refused, so that it does not quietly start a
    // fresh catalog where a restore is offered.
    if (!ListBackups(CommandCatalogPath(run)).empty()) {
        Failure failure = MissingCatalogFailure(run);
        failure.description += QStringLiteral("；要不恢复而新建一个空目录，请先运行 selvaro-catalog init");
        m_status = failure;
        return;
    }
    Result<ScratchCatalog> scratch = ScratchCatalog::Create(CommandCatalogPath(run));
    if (!scratch) {
        m_status = scratch.failure();
        return;
    }
    m_scratch.emplace(std::move(scratch).value());
}

Result<CatalogConnection> CatalogMadeForImport::Open() const
{
    // While a scratch catalog exists the import goes into it; otherwise into the real catalog
    // file.
    return OpenCatalogForImport(m_scratch ? m_scratch->Path() : CommandCatalogPath(m_run));
}

Status CatalogMadeForImport::Keep()
{
    if (!m_scratch)
        return Succeeded();
    const QString catalogPath = CommandCatalogPath(m_run);
    // The scratch is dropped whether or not the move worked; EEXIST means a catalog appeared
    // meanwhile and was left as it is.
    const int error = m_scratch->MoveIntoPlace();
    m_scratch.reset();
    if (error == EEXIST)
        return Failure{EEXIST, QStringLiteral("导入期间有别的程序在目录中放了目录文件，没有替换它，导入的内容没有保存：%1")
                                   .arg(QDir::toNativeSeparators(catalogPath))};
    if (error != 0)
        return Failure{error, QStringLiteral("无法把导入的目录放到位（%1），导入的内容没有保存：%2")
                                  .arg(QString::fromLocal8Bit(std::strerror(error)), QDir::toNativeSeparators(catalogPath))};
    m_run.console.Line(QStringLiteral("已新建电影目录：%1").arg(QDir::toNativeSeparators(catalogPath)));
    return Succeeded();
}

Status RequireWritableFolder(const CommandRun& run)
{
    if (!run.folderState.writable)
        return Failure{EACCES, QStringLiteral("目录不能写入（只读），目录文件没有任何改变：%1").arg(run.folder)};
    return Succeeded();
}

bool SameFile(const QString& left, const QString& right)
{
    struct stat a {};
    struct stat b {};
    // Compares device and inode after stat follows links, so two paths to one file count as the
    // same; false if either stat fails.
    return ::stat(QFile::encodeName(left).constData(), &a) == 0 && ::stat(QFile::encodeName(right).constData(), &b) == 0
           && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void AddNoBackupOption(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(NoBackupOption, QStringLiteral("修改之前不备份目录（备份失败时也照样修改）")));
}

Status BackUpBeforeChange(const CommandRun& run)
{
    // With --no-backup no backup is attempted at all, so a failing backup cannot stop the change.
    if (run.options.isSet(NoBackupOption))
        return Succeeded();
    const Result<QString> taken = TakeBackup(CommandCatalogPath(run), QDateTime::currentDateTime());
    // A failed backup stops the change, and the message names the option that skips the backup.
    if (!taken) {
        Failure failure = taken.failure();
        failure.description += QStringLiteral("；目录没有任何改变（不备份也要修改时请加 --no-backup）");
        return failure;
    }
    run.console.Line(QStringLiteral("已备份目录：%1").arg(QDir::toNativeSeparators(taken.value())));
    return Succeeded();
}

} // namespace selvaro::cli
