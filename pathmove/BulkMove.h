#pragma once

#include "catalog/CatalogStore.h"
#include "pathmove/FolderMove.h"
#include "pathmove/MovePlan.h"

#include <QSet>

#include <optional>
#include <vector>

namespace selvaro {

// A movie whose paths the move would look at but cannot read as text (bytes
// that are not valid UTF-8): they are never rewritten, so they stay as stored
// and may still lie under the old folder.
struct UnreadablePaths
{
    qint64 rowid = 0;
    QString name;
    bool movieFiles = false; // ul is unreadable
    bool picture = false;    // page is unreadable
};

// A bulk move worked out on the catalog as it is, before anything is written.
struct BulkMovePlan
{
    std::vector<MovedRow> rows;
    MovePreview preview;
    std::vector<UnreadablePaths> unreadable;
};

// The movies whose paths a move cannot read, one line each (the first
// `listed` of them, then how many in all), for the operator.
QString UnreadablePathsText(const std::vector<UnreadablePaths>& unreadable, std::size_t listed = 20);

// Reads every movie's paths and works out the move; `onlyRows` limits it to
// the movies of those row ids (the ones the list shows).
Result<BulkMovePlan> PlanBulkMove(const CatalogConnection& catalog, const FolderMove& move, MovedColumns columns,
                                  const std::optional<QSet<qint64>>& onlyRows = std::nullopt);

enum class MoveDirection { Forward, Back };

// Writes the move (Forward) or takes it back (Back) in one transaction. A
// row that no longer holds the texts the direction starts from stops it all:
// nothing is written and the failure names the movie.
Status WriteBulkMove(CatalogConnection& catalog, const std::vector<MovedRow>& rows, MoveDirection direction);

} // namespace selvaro
