/*
 * Turns a FolderMove into the rows it changes and into what the operator is shown. PlanMove runs
 * MovePathList on the chosen columns and keeps only rows where a list moved, holding both the old
 * and new texts. PreviewMove counts movies and single paths from those rows and gathers the first
 * examples. PreviewText and MovedText put these into words.
 */
#include "pathmove/MovePlan.h"

#include <QStringList>

namespace selvaro {

std::vector<MovedRow> PlanMove(const std::vector<PathRow>& rows, const FolderMove& move, MovedColumns columns)
{
    const bool files = columns != MovedColumns::Pictures;
    const bool pictures = columns != MovedColumns::MovieFiles;
    std::vector<MovedRow> moved;
    for (const PathRow& row : rows) {
        // A column that was not chosen gets none here, so its new text stays equal to its old one.
        std::optional<QString> ul = files ? move.MovePathList(row.ul) : std::nullopt;
        std::optional<QString> page = pictures ? move.MovePathList(row.page) : std::nullopt;
        // MovePathList returns none when no path of the list moves, so a row with nothing moving
        // is skipped.
        if (!ul && !page)
            continue;
        moved.push_back(MovedRow{row.rowid, row.name, row.ul, row.page, ul ? std::move(*ul) : row.ul,
                                 page ? std::move(*page) : row.page});
    }
    return moved;
}

namespace {

// The changed paths of one ";" list, before and after, in list order.
void collectChanges(const QString& name, const QString& before, const QString& after, int limit,
                    std::vector<PathChange>& into)
{
    if (before == after)
        return;
    // Both lists split into the same number of parts, because MovePathList keeps every ";" in
    // place. The parts can therefore be compared by position.
    const QStringList oldPaths = before.split(QLatin1Char(';'));
    const QStringList newPaths = after.split(QLatin1Char(';'));
    // `into` is shared by every row and both columns, so `limit` caps the total: with examples 5,
    // at most 5 changes appear across the whole preview.
    for (qsizetype i = 0; i < oldPaths.size() && i < newPaths.size() && int(into.size()) < limit; ++i) {
        if (oldPaths[i] != newPaths[i])
            into.push_back(PathChange{name, oldPaths[i].trimmed(), newPaths[i].trimmed()});
    }
}

} // namespace

MovePreview PreviewMove(const std::vector<MovedRow>& moved, const FolderMove& move, int examples)
{
    MovePreview preview;
    preview.movies = int(moved.size());
    for (const MovedRow& row : moved) {
        // Moving "\\a" in "\\a\x;\\a\y;\\b\z" counts 2 paths.
        if (row.oldUl != row.newUl)
            preview.paths += move.CountMoved(row.oldUl);
        if (row.oldPage != row.newPage)
            preview.paths += move.CountMoved(row.oldPage);
        collectChanges(row.name, row.oldUl, row.newUl, examples, preview.first);
        collectChanges(row.name, row.oldPage, row.newPage, examples, preview.first);
    }
    return preview;
}

QString PreviewText(const MovePreview& preview)
{
    if (preview.movies == 0)
        return QStringLiteral("没有路径需要修改。");
    QString text = QStringLiteral("将修改[%1]部电影的[%2]个路径。").arg(preview.movies).arg(preview.paths);
    // This shows the number of examples actually gathered, which may be fewer than `examples`.
    if (!preview.first.empty())
        text += QStringLiteral("\n\n前%1个：").arg(preview.first.size());
    for (const PathChange& change : preview.first)
        text += QStringLiteral("\n[%1]\n  %2\n→ %3").arg(change.name, change.before, change.after);
    return text;
}

QString MovedText(const MovePreview& preview)
{
    return QStringLiteral("已修改[%1]部电影的[%2]个路径。").arg(preview.movies).arg(preview.paths);
}

} // namespace selvaro
