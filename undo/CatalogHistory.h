#pragma once

#include "undo/CatalogCommand.h"

#include <QObject>
#include <QUndoStack>

#include <memory>

namespace selvaro {

// The changes of the catalog made in this run, for 编辑 → 撤销 / 重做.
class CatalogHistory final : public QObject
{
    Q_OBJECT
public:
    explicit CatalogHistory(QObject* parent = nullptr);

    // Records a change that has just been made in the catalog.
    void Record(std::unique_ptr<CatalogCommand> done);

    // Takes back the newest change not yet taken back; on failure nothing
    // changes, in the catalog or here.
    Status Undo();
    // Makes the newest change taken back again.
    Status Redo();

    bool CanUndo() const { return m_stack.canUndo(); }
    bool CanRedo() const { return m_stack.canRedo(); }
    QString UndoText() const { return m_stack.undoText(); }
    QString RedoText() const { return m_stack.redoText(); }

    // Forgets every change (after the catalog was replaced by another).
    void Clear() { m_stack.clear(); }

    // For the menu: its signals tell when the texts and states change.
    const QUndoStack& Stack() const { return m_stack; }

private:
    CatalogCommand* commandAt(int index) const;

    QUndoStack m_stack;
};

} // namespace selvaro
