#pragma once

#include "catalog/CatalogState.h"
#include "catalog/CatalogStore.h"
#include "catalog/CatalogTransaction.h"

namespace selvaro {

// Whether mov holds a row with this row id.
Result<bool> RowExists(const CatalogConnection& catalog, qint64 rowid);

// Runs `change` on the row with this id, inside one transaction that is
// committed only when `change` yields Done. A missing row is NotFound; a
// change that the catalog's triggers dropped (NoRowChanged) or refused is
// rolled back whole, with whatever those triggers wrote elsewhere, so
// "nothing changed" holds for the file.
template <typename Change>
Result<WriteOutcome> ChangeOneRow(CatalogConnection& catalog, qint64 rowid, Change&& change)
{
    auto transaction = CatalogTransaction::Begin(catalog);
    if (!transaction)
        return transaction.failure();
    const Result<bool> exists = RowExists(catalog, rowid);
    if (!exists)
        return exists.failure();
    if (!exists.value())
        return WriteOutcome::NotFound;
    const Result<WriteOutcome> changed = change(rowid);
    if (!changed || changed.value() != WriteOutcome::Done)
        return changed;
    if (Status committed = transaction.value().Commit(); !committed)
        return committed.failure();
    return WriteOutcome::Done;
}

} // namespace selvaro
