#include "BulkMove.h"

#include "CatalogPaths.h"

namespace selvaro {

Result<BulkMovePlan> PlanBulkMove(const CatalogConnection& catalog, const FolderMove& move, MovedColumns columns,
                                  const std::optional<QSet<qint64>>& onlyRows)
{
    Result<std::vector<StoredPaths>> stored = ReadPaths(catalog);
    if (!stored)
        return stored.failure();
    std::vector<PathRow> rows;
    rows.reserve(stored.value().size());
    for (StoredPaths& paths : stored.value()) {
        if (onlyRows && !onlyRows->contains(paths.rowid))
            continue;
        // A column whose bytes are not text is left as it is: empty text
        // never moves.
        rows.push_back(PathRow{paths.rowid, std::move(paths.name), paths.ulReadable ? std::move(paths.ul) : QString(),
                               paths.pageReadable ? std::move(paths.page) : QString()});
    }
    BulkMovePlan plan;
    plan.rows = PlanMove(rows, move, columns);
    plan.preview = PreviewMove(plan.rows, move);
    return plan;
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
        rewrite.expectedUl = forward ? row.oldUl : row.newUl;
        rewrite.expectedPage = forward ? row.oldPage : row.newPage;
        if (row.oldUl != row.newUl)
            rewrite.ul = forward ? row.newUl : row.oldUl;
        if (row.oldPage != row.newPage)
            rewrite.page = forward ? row.newPage : row.oldPage;
        rewrites.push_back(std::move(rewrite));
    }
    return RewritePaths(catalog, rewrites);
}

} // namespace selvaro
