#include "catalog/CatalogTransaction.h"

#include "catalog/CatalogState.h"

#include <utility>

namespace selvaro {

namespace {

constexpr char Savepoint[] = "selvaro_nested";

} // namespace

Result<CatalogTransaction> CatalogTransaction::Begin(CatalogConnection& catalog)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const bool nested = sqlite3_get_autocommit(state.value()->handle.get()) == 0;
    const Result<int> begun =
        state.value()->execute(nested ? std::string("SAVEPOINT ") + Savepoint : std::string("BEGIN IMMEDIATE"));
    if (!begun)
        return begun.failure();
    return CatalogTransaction(state.value(), nested);
}

CatalogTransaction::CatalogTransaction(CatalogTransaction&& other) noexcept
    : m_state(std::exchange(other.m_state, nullptr)), m_nested(other.m_nested)
{
}

CatalogTransaction::~CatalogTransaction()
{
    rollBack();
}

Status CatalogTransaction::Commit()
{
    if (!m_state)
        return Failure{SQLITE_MISUSE, QStringLiteral("事务已结束")};
    const Result<int> committed =
        m_state->execute(m_nested ? std::string("RELEASE ") + Savepoint : std::string("COMMIT"));
    if (!committed) {
        rollBack();
        return committed.failure();
    }
    m_state = nullptr;
    return Succeeded();
}

void CatalogTransaction::rollBack()
{
    CatalogConnection::State* const state = std::exchange(m_state, nullptr);
    if (!state)
        return;
    if (m_nested) {
        // A failure that ended the outer transaction took the savepoint too.
        if (sqlite3_get_autocommit(state->handle.get()) == 0) {
            (void)state->execute(std::string("ROLLBACK TO ") + Savepoint);
            (void)state->execute(std::string("RELEASE ") + Savepoint);
        }
        return;
    }
    // Some failures (a full disk, say) already rolled the transaction back.
    if (sqlite3_get_autocommit(state->handle.get()) == 0)
        (void)state->execute("ROLLBACK");
    // After a write that failed halfway (an I/O error, a file-size limit),
    // SQLite leaves the file grown and its journal hot until the next read;
    // read now, so the catalog is put back as it was at once, not whenever
    // someone next looks.
    (void)state->execute("SELECT 1 FROM sqlite_master LIMIT 1");
}

} // namespace selvaro
