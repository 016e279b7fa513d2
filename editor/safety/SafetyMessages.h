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

inline QString MoveQuestion(const MovePreview& preview, bool onlyShown)
{
    return (onlyShown ? QStringLiteral("只改查找显示的电影。") : QString()) + PreviewText(preview)
        + QStringLiteral("\n\n修改之前会先备份目录，修改之后也可以撤销。确定修改选[OK]");
}

// A folder setting of the settings file lies in the moved folder too.
inline QString SettingMoveQuestion(const QString& caption, const QString& before, const QString& after)
{
    return QStringLiteral("设置文件中的%1也在原文件夹下：\n%2\n是否一起改为：\n%3").arg(caption, before, after);
}

} // namespace selvaro
