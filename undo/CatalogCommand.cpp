/*
 * Finds the connection a step writes through and words the refusals shared by the catalog steps.
 * RunOn lends a connection getter for the length of one Revert or Apply, and StepCatalog prefers
 * it over the command's own getter, so the same command can run on another thread with its own
 * connection.
 */
#include "undo/CatalogCommand.h"

#include "catalog/CatalogStore.h"

namespace selvaro {

Result<CatalogConnection*> OpenCatalogFor(const CatalogAccess& catalog, const QString& refused)
{
    // An empty getter counts as no catalog, as does a getter that returns null or a closed
    // connection.
    CatalogConnection* const open = catalog ? catalog() : nullptr;
    if (!open || !open->isOpen())
        return CatalogNotOpenFailure(CatalogNotOpen, refused);
    return open;
}

Status CatalogCommand::RunOn(const CatalogAccess& catalog, bool back)
{
    m_stepCatalog = &catalog;
    const Status ran = back ? Revert() : Apply();
    // m_stepCatalog points at the caller's getter, so it is cleared before returning. A later
    // direct Revert or Apply then falls back to the command's own access.
    m_stepCatalog = nullptr;
    return ran;
}

Result<CatalogConnection*> CatalogCommand::StepCatalog(const CatalogAccess& access, const QString& refused) const
{
    if (m_stepCatalog)
        return OpenCatalogFor(*m_stepCatalog, refused);
    return OpenCatalogFor(access, refused);
}

Failure ChangedMeanwhileFailure(const QString& title, const QString& verb)
{
    return Failure{ChangedMeanwhile,
                   QStringLiteral("[%1]电影记录在这次修改之后被其他程序改过，不能%2（以免覆盖其他程序的修改）").arg(title, verb)};
}

} // namespace selvaro
