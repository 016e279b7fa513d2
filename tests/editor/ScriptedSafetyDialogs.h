#pragma once

#include "editor/safety/SafetyDialogs.h"

#include <QQueue>

namespace selvaro::testing {

// Answers the backup list and the bulk-move form from queues; with nothing
// queued they are cancelled. Records what the window offered.
class ScriptedSafetyDialogs final : public SafetyDialogs
{
public:
    QQueue<std::optional<QString>> backups; // a path, or none to cancel
    QQueue<std::optional<PathMoveRequest>> moves;
    std::vector<ListedBackup> offered;
    QString suggestedFolder;
    std::optional<int> shownBySearch; // as the last form was told

    std::optional<QString> ChooseBackup(QWidget*, const std::vector<ListedBackup>& listed) override
    {
        offered = listed;
        return backups.isEmpty() ? std::nullopt : backups.dequeue();
    }
    std::optional<PathMoveRequest> AskPathMove(QWidget*, const QString& suggested, std::optional<int> shown) override
    {
        suggestedFolder = suggested;
        shownBySearch = shown;
        return moves.isEmpty() ? std::nullopt : moves.dequeue();
    }
};

} // namespace selvaro::testing
