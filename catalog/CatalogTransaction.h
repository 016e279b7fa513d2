#pragma once

#include "catalog/CatalogStore.h"

namespace selvaro {

// Several statements that land together or not at all. Begin takes the write
// lock at once (BEGIN IMMEDIATE), so the busy timeout applies at the start
// and not halfway through. Inside another transaction it becomes a savepoint
// of that one. Unless Commit succeeded, the destructor rolls everything back.
//
//     auto transaction = CatalogTransaction::Begin(catalog);
//     if (!transaction) return transaction.failure();
//     ... AppendMovie(catalog, …), UpdateRow(catalog, …) ...
//     return transaction.value().Commit();
class CatalogTransaction
{
public:
    static Result<CatalogTransaction> Begin(CatalogConnection& catalog);

    CatalogTransaction(CatalogTransaction&& other) noexcept;
    CatalogTransaction& operator=(CatalogTransaction&&) = delete;
    CatalogTransaction(const CatalogTransaction&) = delete;
    CatalogTransaction& operator=(const CatalogTransaction&) = delete;
    ~CatalogTransaction();

    // Makes the changes durable. On failure nothing of them stays.
    Status Commit();

private:
    CatalogTransaction(CatalogConnection::State* state, bool nested) : m_state(state), m_nested(nested) {}
    void rollBack();

    CatalogConnection::State* m_state;
    bool m_nested;
};

} // namespace selvaro
