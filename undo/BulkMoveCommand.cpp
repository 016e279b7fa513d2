/*
 * Undoes and redoes a bulk path move by handing the stored moved rows to WriteBulkMove with a
 * direction, once StepCatalog has found an open connection. The verb passed to StepCatalog only
 * words the refusal when no catalog is open.
 */
#include "undo/BulkMoveCommand.h"

#include "pathmove/BulkMove.h"

namespace selvaro {

BulkMoveCommand::BulkMoveCommand(const QString& text, CatalogAccess catalog, std::vector<MovedRow> rows)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_rows(std::move(rows))
{
}

Status BulkMoveCommand::Revert()
{
    const Result<CatalogConnection*> catalog = StepCatalog(m_catalog, QStringLiteral("撤销"));
    if (!catalog)
        return catalog.failure();
    return WriteBulkMove(*catalog.value(), m_rows, MoveDirection::Back);
}

Status BulkMoveCommand::Apply()
{
    const Result<CatalogConnection*> catalog = StepCatalog(m_catalog, QStringLiteral("重做"));
    if (!catalog)
        return catalog.failure();
    return WriteBulkMove(*catalog.value(), m_rows, MoveDirection::Forward);
}

} // namespace selvaro
