#pragma once

#include "backups/CatalogBackup.h"
#include "editor/safety/SafetyDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro {

// What backups, restores, undo and bulk moves tell the operator.

inline QString NoBackupsMessage(const QString& folder)
{
    return QStringLiteral("没有找到备份：文件夹[") + QDir::toNativeSeparators(folder) + QStringLiteral("]里没有目录的备份");
}

// `catalogUsable`: the catalog is backed up first and the restore can be
// undone; otherwise the file there (if any) is kept under another name.
// `catalogMissing`: there is no catalog file to replace.
inline QString RestoreQuestion(const ListedBackup& backup, bool catalogUsable, bool catalogMissing)
{
    if (catalogMissing)
        return QStringLiteral("是否用备份[") + BackupLine(backup) + QStringLiteral("]恢复目录？\n目录文件不存在，备份会放到它的位置。");
    return QStringLiteral("是否用备份[") + BackupLine(backup) + QStringLiteral("]替换当前目录？\n")
        + (catalogUsable ? QStringLiteral("当前目录会先备份，恢复之后也可以撤销。")
                         : QStringLiteral("当前的目录文件不能使用，它会改名保留在原处，不会删除。"));
}

inline QString RestoredMessage(const QStringList& outcome)
{
    return QStringLiteral("恢复完成。\n") + outcome.join(QLatin1Char('\n'));
}

// At start-up, when the catalog file cannot be used and backups are there.
inline QString RestoreOffer(const QString& failureText, const QString& reason, const std::vector<ListedBackup>& backups)
{
    return failureText + QStringLiteral("\n\n目录文件不能使用（") + reason + QStringLiteral("）。文件夹[")
        + QDir::toNativeSeparators(QFileInfo(backups.front().path).absolutePath()) + QStringLiteral("]里有[%1]个备份，最新的是[")
              .arg(backups.size())
        + BackupLine(backups.front())
        + QStringLiteral("]。\n\n现在从备份恢复选[OK]（原来的目录文件会改名保留），以后再说选[Cancel]"
                         "（也可以用 文件 → 恢复备份…）");
}

// At start-up, when the catalog file is gone and backups are there.
inline QString MissingCatalogRestoreOffer(const QString& catalogPath, const std::vector<ListedBackup>& backups)
{
    return QStringLiteral("目录中没有电影目录文件 tarvio.mdb：\n") + QDir::toNativeSeparators(catalogPath)
        + QStringLiteral("\n\n文件夹[") + QDir::toNativeSeparators(QFileInfo(backups.front().path).absolutePath())
        + QStringLiteral("]里有[%1]个备份，最新的是[").arg(backups.size()) + BackupLine(backups.front())
        + QStringLiteral("]。\n\n从备份恢复选[OK]，新建一个空的电影目录选[Cancel]");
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
