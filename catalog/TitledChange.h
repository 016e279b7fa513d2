#pragma once

#include "CatalogState.h"
#include "CatalogStore.h"
#include "CatalogTransaction.h"

namespace selvaro {

// Runs `change` on the row id of the first movie titled `title`, inside one
// transaction that is committed only when `change` yields Done. A miss is
// NotFound; a change that the catalog's triggers dropped (NoRowChanged) or
// refused is rolled back whole, with whatever those triggers wrote elsewhere,
// so "nothing changed" holds for the file.
template <typename Change>
Result<WriteOutcome> ChangeFirstTitled(CatalogConnection& catalog, const QString& title, Change&& change)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    const Result<std::optional<qint64>> found = FindMovie(catalog, title);
    if (!found)
        return found.failure();
    if (!found.value())
        return WriteOutcome::NotFound;
    const Result<WriteOutcome> changed = change(*found.value());
    if (!changed || changed.value() != WriteOutcome::Done)
        return changed;
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return WriteOutcome::Done;
}

} // namespace selvaro
