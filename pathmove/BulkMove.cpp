/*
 * Works out and writes a bulk folder move on the catalog's stored paths. PlanBulkMove reads every
 * row's paths and narrows them to `onlyRows` when given. It notes which wanted columns could not
 * be read as text, then hands the rest to PlanMove and PreviewMove. UnreadablePathsText lists the
 * noted rows for the operator. WriteBulkMove turns the planned rows into rewrites for
 * RewritePaths, either applying the move or taking it back.
 */
#include "pathmove/BulkMove.h"

#include "catalog/CatalogPaths.h"

#include <QStringList>

namespace selvaro {

Result<BulkMovePlan> PlanBulkMove(const CatalogConnection& catalog, const FolderMove& move, MovedColumns columns,
                                  const std::optional<QSet<qint64>>& onlyRows)
{
    Result<std::vector<StoredPaths>> stored = ReadPaths(catalog);
    if (!stored)
        return stored.failure();
    std::vector<PathRow> rows;
    rows.reserve(stored.value().size());
    BulkMovePlan plan;
    const bool files = columns != MovedColumns::Pictures;
    const bool pictures = columns != MovedColumns::MovieFiles;
    for (StoredPaths& paths : stored.value()) {
        if (onlyRows && !onlyRows->contains(paths.rowid))
            continue;
        // A column the move does not look at is never reported. With MovedColumns::Pictures, an
        // unreadable ul leaves the row out of `unreadable` because `files` is false.
        if ((files && !paths.ulReadable) || (pictures && !paths.pageReadable))
            plan.unreadable.push_back(
                {paths.rowid, paths.name, files && !paths.ulReadable, pictures && !paths.pageReadable});
        // A column whose bytes are not text is left as it is: empty text
        // never moves.
        rows.push_back(PathRow{paths.rowid, std::move(paths.name), paths.ulReadable ? std::move(paths.ul) : QString(),
                               paths.pageReadable ? std::move(paths.page) : QString()});
    }
    // PlanMove drops every row whose lists do not change, so `plan.rows` may be shorter than
    // `rows`.
    plan.rows = PlanMove(rows, move, columns);
    plan.preview = PreviewMove(plan.rows, move);
    return plan;
}

QString UnreadablePathsText(const std::vector<UnreadablePaths>& unreadable, std::size_t listed)
{
    QStringList lines;
    for (std::size_t i = 0; i < unreadable.size() && i < listed; ++i) {
        const UnreadablePaths& row = unreadable[i];
        const QString which = row.movieFiles && row.picture ? QStringLiteral("电影文件路径和图片路径")
                              : row.movieFiles               ? QStringLiteral("电影文件路径")
                                                             : QStringLiteral("图片路径");
        lines << QStringLiteral("行号 %1（片名 “%2”）的%3").arg(row.rowid).arg(row.name, which);
    }
    // With 25 unreadable rows and `listed` 20, the text has 20 row lines followed by "……共 25 部电影".
    if (unreadable.size() > listed)
        lines << QStringLiteral("……共 %1 部电影").arg(unreadable.size());
    return lines.join(QLatin1Char('\n'));
}

Status WriteBulkMove(CatalogConnection& catalog, const std::vector<MovedRow>& rows, MoveDirection direction)
{
    const bool forward = direction == MoveDirection::Forward;
    std::vector<PathsRewrite> rewrites;
    rewrites.reserve(rows.size());
    for (const MovedRow& row : rows) {
        PathsRewrite rewrite;
        rewrite.rowid = row.rowid;
        rewrite.name = row.name;
        // Forward expects the row to still hold the texts from before the move, and Back expects
        // the texts the move wrote. Undo therefore starts only from the state the move left
        // behind.
        rewrite.expectedUl = forward ? row.oldUl : row.newUl;
        rewrite.expectedPage = forward ? row.oldPage : row.newPage;
        // The expected texts are set for both columns, but a new text is set only for a column the
        // move actually changed.
        if (row.oldUl != row.newUl)
            rewrite.ul = forward ? row.newUl : row.oldUl;
        if (row.oldPage != row.newPage)
            rewrite.page = forward ? row.newPage : row.oldPage;
        rewrites.push_back(std::move(rewrite));
    }
    return RewritePaths(catalog, rewrites);
}

} // namespace selvaro
