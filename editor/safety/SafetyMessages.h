#pragma once

#include "CatalogBackup.h"
#include "SafetyDialogs.h"

#include <QDir>
#include <QString>

namespace selvaro {

// What backups, restores, undo and bulk moves tell the operator.

inline QString NoBackupsMessage(const QString& folder)
{
    return QStringLiteral("没有找到备份：文件夹[") + QDir::toNativeSeparators(folder) + QStringLiteral("]里没有目录的备份");
}

inline QString RestoreQuestion(const ListedBackup& backup)
{
    return QStringLiteral("是否用备份[") + BackupLine(backup)
        + QStringLiteral("]替换当前目录？\n当前目录会先备份，恢复之后也可以撤销。");
}

inline QString RestoredMessage(const QString& backupBefore)
{
    return QStringLiteral("恢复完成。恢复之前的目录已备份为[") + QDir::toNativeSeparators(backupBefore)
        + QStringLiteral("]");
}

} // namespace selvaro
