#pragma once

#include "common/Result.h"

#include <QUndoCommand>

#include <functional>

namespace selvaro {

// Error numbers of undo and redo.
enum UndoError : int {
    ChangedMeanwhile = 1101, // another program changed what the step would restore
    NothingToUndo = 1102,
    NothingToRedo = 1103,
    CatalogNotOpen = 1104,
    StepRunning = 1105, // an undo or redo has not finished yet
};

class CatalogConnection;

// The window's open catalog at the moment a step runs: each start-up opens a
// new connection, so a step asks for it rather than keeping one.
using CatalogAccess = std::function<CatalogConnection*()>;

// The open catalog that `catalog` gives, or CatalogNotOpen saying that
// `refused` (撤销, 重做) cannot be done.
Result<CatalogConnection*> OpenCatalogFor(const CatalogAccess& catalog, const QString& refused);

// ChangedMeanwhile: the movie titled `title` was changed by another program
// after this change, so `verb` (撤销, 重做) would overwrite that change.
Failure ChangedMeanwhileFailure(const QString& title, const QString& verb);

// One change of the catalog that can be taken back and made again. Unlike a
// plain QUndoCommand, both directions can fail (the catalog is busy, another
// program changed the movie meanwhile); CatalogHistory moves its stack only
// once a direction has succeeded.
class CatalogCommand : public QUndoCommand
{
public:
    explicit CatalogCommand(const QString& text) : QUndoCommand(text) {}

    // Takes the change back in the catalog, or changes nothing and says why.
    virtual Status Revert() = 0;
    // Makes the change again, or changes nothing and says why.
    virtual Status Apply() = 0;

    // Revert (`back`) or Apply through the connection `catalog` gives (one
    // opened on the thread that runs the step) in place of the one the
    // step's own access gives.
    Status RunOn(const CatalogAccess& catalog, bool back);

    // QUndoStack calls these when it moves; CatalogHistory has already done
    // the work by then.
    void undo() final {}
    void redo() final {}

protected:
    // The connection the step writes through: the one RunOn was given, else
    // the one `access` gives; CatalogNotOpen saying that `refused` cannot be
    // done when it is not open.
    Result<CatalogConnection*> StepCatalog(const CatalogAccess& access, const QString& refused) const;

private:
    const CatalogAccess* m_stepCatalog = nullptr;
};

} // namespace selvaro
