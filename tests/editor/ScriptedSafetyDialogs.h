#pragma once

#include "editor/safety/SafetyDialogs.h"

#include <QQueue>
#include <QTest>

#include <functional>

namespace selvaro::testing {

// Answers the backup list and the bulk-move form from queues; with nothing
// queued they are cancelled. Records what the window offered: the backup list
// as it was shown, and as it stood once `whileShown` had run (by default,
// until every backup was checked).
class ScriptedSafetyDialogs final : public SafetyDialogs
{
public:
    QQueue<std::optional<QString>> backups; // a path, or none to cancel
    QQueue<std::optional<PathMoveRequest>> moves;
    std::vector<ListedBackup> listedFirst; // as the list appeared
    std::vector<ListedBackup> offered; // once `whileShown` returned
    std::function<void(BackupList&)> whileShown = [](BackupList& list) {
        QTRY_VERIFY_WITH_TIMEOUT(!list.Checking(), 30000);
    };
    QString suggestedFolder;
    std::optional<int> shownBySearch; // as the last form was told

    std::optional<ListedBackup> ChooseBackup(QWidget*, BackupList& listed) override
    {
        listedFirst = listed.Backups();
        whileShown(listed);
        offered = listed.Backups();
        const std::optional<QString> path = backups.isEmpty() ? std::nullopt : backups.dequeue();
        for (const ListedBackup& backup : offered)
            if (path && backup.path == *path)
                return backup;
        return std::nullopt;
    }
    std::optional<PathMoveRequest> AskPathMove(QWidget*, const QString& suggested, std::optional<int> shown) override
    {
        suggestedFolder = suggested;
        shownBySearch = shown;
        return moves.isEmpty() ? std::nullopt : moves.dequeue();
    }
};

} // namespace selvaro::testing
