#include "BulkMoveCommand.h"

#include "BulkMove.h"

namespace selvaro {

BulkMoveCommand::BulkMoveCommand(const QString& text, CatalogAccess catalog, std::vector<MovedRow> rows)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_rows(std::move(rows))
{
}

Status BulkMoveCommand::Revert()
{
    CatalogConnection* catalog = m_catalog ? m_catalog() : nullptr;
    if (!catalog || !catalog->isOpen())
        return Failure{CatalogNotOpen, QStringLiteral("目录未打开，不能撤销")};
    return WriteBulkMove(*catalog, m_rows, MoveDirection::Back);
}

Status BulkMoveCommand::Apply()
{
    CatalogConnection* catalog = m_catalog ? m_catalog() : nullptr;
    if (!catalog || !catalog->isOpen())
        return Failure{CatalogNotOpen, QStringLiteral("目录未打开，不能重做")};
    return WriteBulkMove(*catalog, m_rows, MoveDirection::Forward);
}

} // namespace selvaro
