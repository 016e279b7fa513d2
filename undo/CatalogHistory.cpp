#include "undo/CatalogHistory.h"

namespace selvaro {

CatalogHistory::CatalogHistory(QObject* parent) : QObject(parent), m_stack(this) {}

void CatalogHistory::Record(std::unique_ptr<CatalogCommand> done)
{
    // push calls redo, which does nothing: the change is already made.
    m_stack.push(done.release());
}

CatalogCommand* CatalogHistory::commandAt(int index) const
{
    // Every command on the stack is a CatalogCommand: Record is the only way in.
    return static_cast<CatalogCommand*>(const_cast<QUndoCommand*>(m_stack.command(index)));
}

Status CatalogHistory::Undo()
{
    if (!m_stack.canUndo())
        return Failure{NothingToUndo, QStringLiteral("没有可以撤销的修改")};
    if (Status reverted = commandAt(m_stack.index() - 1)->Revert(); !reverted)
        return reverted;
    m_stack.undo();
    return Succeeded();
}

Status CatalogHistory::Redo()
{
    if (!m_stack.canRedo())
        return Failure{NothingToRedo, QStringLiteral("没有可以重做的修改")};
    if (Status applied = commandAt(m_stack.index())->Apply(); !applied)
        return applied;
    m_stack.redo();
    return Succeeded();
}

} // namespace selvaro
