#pragma once

#include "undo/CatalogCommand.h"
#include "catalog/MovieBatch.h"

namespace selvaro {

// A batch change of many movies, or a type renamed, as one step: undone by
// writing back what each row held in the columns the batch wrote, redone by
// writing the batch's values again; either refuses, naming the movie and
// changing nothing, when another program changed one of the rows since.
class BatchCommand final : public CatalogCommand
{
public:
    BatchCommand(const QString& text, CatalogAccess catalog, BatchRecord record);

    Status Revert() override;
    Status Apply() override;

private:
    Status Rewrite(BatchDirection direction, const QString& verb);

    CatalogAccess m_catalog;
    BatchRecord m_record;
};

// Many movies deleted at once, as one step: undone by putting every row back
// under its own row id, redone by deleting them again.
class RemovalCommand final : public CatalogCommand
{
public:
    RemovalCommand(const QString& text, CatalogAccess catalog, RemovedRows removed);

    Status Revert() override;
    Status Apply() override;

private:
    Status Rewrite(BatchDirection direction, const QString& verb);

    CatalogAccess m_catalog;
    RemovedRows m_removed;
};

// The names of the steps, as 编辑 → 撤销 shows them after "撤销 ".
QString BatchChangeStepText(qsizetype movies);
QString RemovalStepText(qsizetype movies);
QString RenameTypeStepText(const QString& from, const QString& to);

} // namespace selvaro
