#pragma once

#include "undo/CatalogCommand.h"
#include "pathmove/MovePlan.h"
#include "undo/RowCommand.h"

#include <vector>

namespace selvaro {

// A bulk move of paths as one step: undone by writing every row's old texts
// back, redone by writing the new ones; refused, naming the movie, when
// another program changed one of the rows since.
class BulkMoveCommand final : public CatalogCommand
{
public:
    BulkMoveCommand(const QString& text, CatalogAccess catalog, std::vector<MovedRow> rows);

    Status Revert() override;
    Status Apply() override;

private:
    CatalogAccess m_catalog;
    std::vector<MovedRow> m_rows;
};

} // namespace selvaro
