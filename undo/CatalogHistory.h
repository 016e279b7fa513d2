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

    // An undo or redo in three parts, so that its work can run off the
    // window's thread: Take (the step, or why there is none: nothing to
    // take, or a step still running), then the step's RunOn on a thread with
    // a connection of its own, then Finish with its outcome, which moves the
    // history as Undo and Redo do.
    struct Step
    {
        CatalogCommand* command = nullptr;
        bool back = true; // an undo
    };
    Result<Step> TakeUndo();
    Result<Step> TakeRedo();
    void Finish(const Step& step, const Status& outcome);
    bool StepRunning() const { return m_running; }

    // Forgets every change (after the catalog was replaced by another); while
    // a step runs, once it has finished.
    void Clear();

    // For the menu: its signals tell when the texts and states change.
    const QUndoStack& Stack() const { return m_stack; }

private:
    CatalogCommand* commandAt(int index) const;

    QUndoStack m_stack;
    bool m_running = false;
    bool m_clearWhenFinished = false;
};

} // namespace selvaro
