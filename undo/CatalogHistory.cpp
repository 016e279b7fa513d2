/*
 * Keeps the catalog's undo history on a QUndoStack whose own undo and redo do nothing, and moves
 * the stack only after a command's Revert or Apply has succeeded. Undo and Redo run a step at
 * once. TakeUndo or TakeRedo, then the step's RunOn, then Finish split a step so its work can run
 * elsewhere. While such a step runs, m_running refuses every other step. A Clear that arrives
 * meanwhile is put off until Finish, which then empties the stack instead of moving it.
 */
#include "undo/CatalogHistory.h"

namespace selvaro {

namespace {

Failure stepRunningFailure()
{
    return Failure{StepRunning, QStringLiteral("上一次撤销或重做还在进行，请等它结束")};
}

} // namespace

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
    if (m_running)
        return stepRunningFailure();
    if (!m_stack.canUndo())
        return Failure{NothingToUndo, QStringLiteral("没有可以撤销的修改")};
    // The command to take back sits just below the stack's index. With three steps done and none
    // undone, index is 3, so the command at 2 is reverted.
    if (Status reverted = commandAt(m_stack.index() - 1)->Revert(); !reverted)
        return reverted;
    // Only now does the stack move. Its undo calls the command's empty undo, so nothing is written
    // twice.
    m_stack.undo();
    return Succeeded();
}

Status CatalogHistory::Redo()
{
    if (m_running)
        return stepRunningFailure();
    if (!m_stack.canRedo())
        return Failure{NothingToRedo, QStringLiteral("没有可以重做的修改")};
    // The next command to redo sits at the index itself.
    if (Status applied = commandAt(m_stack.index())->Apply(); !applied)
        return applied;
    m_stack.redo();
    return Succeeded();
}

Result<CatalogHistory::Step> CatalogHistory::TakeUndo()
{
    if (m_running)
        return stepRunningFailure();
    if (!m_stack.canUndo())
        return Failure{NothingToUndo, QStringLiteral("没有可以撤销的修改")};
    // Set before returning, so until Finish every Undo, Redo and Take is refused and a Clear is
    // deferred.
    m_running = true;
    return Step{commandAt(m_stack.index() - 1), true};
}

Result<CatalogHistory::Step> CatalogHistory::TakeRedo()
{
    if (m_running)
        return stepRunningFailure();
    if (!m_stack.canRedo())
        return Failure{NothingToRedo, QStringLiteral("没有可以重做的修改")};
    m_running = true;
    return Step{commandAt(m_stack.index()), false};
}

void CatalogHistory::Finish(const Step& step, const Status& outcome)
{
    m_running = false;
    // A Clear that came while the step ran wins: the stack is emptied whatever the outcome and is
    // not moved.
    if (m_clearWhenFinished) {
        m_clearWhenFinished = false;
        m_stack.clear();
        return;
    }
    // A failed step leaves the history where it was, so the same step can be tried again.
    if (!outcome)
        return;
    if (step.back)
        m_stack.undo();
    else
        m_stack.redo();
}

void CatalogHistory::Clear()
{
    // The running step's command is in use on another thread.
    if (m_running)
        m_clearWhenFinished = true;
    else
        m_stack.clear();
}

} // namespace selvaro
