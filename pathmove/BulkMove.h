#pragma once

#include "CatalogStore.h"
#include "FolderMove.h"
#include "MovePlan.h"

#include <QSet>

#include <optional>
#include <vector>

namespace selvaro {

// A bulk move worked out on the catalog as it is, before anything is written.
struct BulkMovePlan
{
    std::vector<MovedRow> rows;
    MovePreview preview;
};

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
