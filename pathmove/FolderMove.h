#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace selvaro {

// Moving every stored path under one folder to another folder, as when a
// server's share is renamed: "\\oldsrv\movies" -> "\\newsrv\media\movies".
//
// A path moves when it starts with the old folder up to a folder boundary
// ("\\srv\mov" moves "\\srv\mov\a.avi" but not "\\srv\movies\a.avi"). Paths
// are Windows paths: ASCII letters match in either case, and "\" and "/"
// match each other. What follows the old folder is kept as stored.
class FolderMove
{
public:
    // Both folders as the operator typed them; a separator at the end of
    // either is dropped, so "\\srv\mov\" and "\\srv\mov" are one folder.
    // An empty folder, or one of separators only, is refused.
    static Result<FolderMove> Make(const QString& oldFolder, const QString& newFolder);

    const QString& OldFolder() const { return m_old; }
    const QString& NewFolder() const { return m_new; }

    // The path moved to the new folder, or none when it is not under the old one.
    std::optional<QString> MovePath(QStringView path) const;

    // Each path of a ";"-separated list moved, the others and the separators
    // kept; none when no path of the list moves. Spaces before a path are
    // kept and do not hide it.
    std::optional<QString> MovePathList(const QString& list) const;

    // How many paths of a ";"-separated list move.
    int CountMoved(const QString& list) const;

private:
    FolderMove(QString oldFolder, QString newFolder);
    bool Matches(QStringView path) const;

    QString m_old;
    QString m_new;
};

// Error numbers of a refused move.
enum FolderMoveError : int {
    EmptyOldFolder = 1001,
    EmptyNewFolder = 1002,
    SameFolder = 1003,
    SeparatorInNewFolder = 1004,
};

} // namespace selvaro
