#pragma once

#include "backups/CatalogBackup.h"
#include "editor/safety/BackupList.h"
#include "pathmove/MovePlan.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace selvaro {

// What the operator asks of 工具 → 批量修改路径….
struct PathMoveRequest
{
    QString oldFolder;
    QString newFolder;
    MovedColumns columns = MovedColumns::Both;
    bool onlyListed = false; // only the movies the search shows
};

// The dialogs of backups and bulk moves, behind a seam that tests answer.
class SafetyDialogs
{
public:
    virtual ~SafetyDialogs() = default;

    // 文件 → 恢复备份…: the backup to restore (a whole one, as its check
    // found), or none when cancelled. The list is offered at once; what its
    // checks learn arrives while it is shown.
    virtual std::optional<ListedBackup> ChooseBackup(QWidget* parent, BackupList& backups) = 0;

    // 工具 → 批量修改路径…: the move to preview, or none when cancelled.
    // `suggested` fills the old folder (the movie folder setting). While a
    // search filters the list, `shownBySearch` is the number of movies it
    // shows, and the operator may limit the move to them.
    virtual std::optional<PathMoveRequest> AskPathMove(QWidget* parent, const QString& suggested,
                                                       std::optional<int> shownBySearch) = 0;
};

// The real dialogs.
class WidgetSafetyDialogs final : public SafetyDialogs
{
public:
    std::optional<ListedBackup> ChooseBackup(QWidget* parent, BackupList& backups) override;
    std::optional<PathMoveRequest> AskPathMove(QWidget* parent, const QString& suggested,
                                               std::optional<int> shownBySearch) override;
};

} // namespace selvaro
