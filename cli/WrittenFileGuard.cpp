/*
 * Guards commands that write a file on request: the target is compared with SameFile against each
 * file the catalog folder owns, and the first match fails with EPERM naming that file.
 */
#include "WrittenFileGuard.h"

#include "CatalogBackup.h"
#include "CatalogStore.h"
#include "CommandCatalog.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace selvaro::cli {

Status RequireNotOperatorFile(const QString& folder, const QString& target)
{
    const QDir dir(folder);
    const QString catalog = dir.filePath(QString::fromUtf8(CatalogFileName));
    // The journal, WAL, shared-memory and Access names are made by adding a suffix to the
    // catalog's path.
    QStringList owned{catalog,
                      catalog + QStringLiteral("-journal"),
                      catalog + QStringLiteral("-wal"),
                      catalog + QStringLiteral("-shm"),
                      catalog + QStringLiteral(".access"),
                      dir.filePath(QString::fromUtf8(SettingsFileName))};
    // Every file in the backup folder counts, hidden ones too; a missing folder lists nothing.
    const QDir backups(BackupFolderOf(catalog));
    for (const QString& name : backups.entryList(QDir::Files | QDir::Hidden))
        owned.append(backups.filePath(name));
    for (const QString& file : owned) {
        if (SameFile(file, target))
            return Failure{EPERM, QStringLiteral("不能写到 %1：它是目录文件夹里操作员自己的文件（%2）")
                                      .arg(target, QFileInfo(file).fileName())};
    }
    return Succeeded();
}

} // namespace selvaro::cli
