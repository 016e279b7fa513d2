#include "undo/CatalogCommand.h"

#include "catalog/CatalogStore.h"

namespace selvaro {

Result<CatalogConnection*> OpenCatalogFor(const CatalogAccess& catalog, const QString& refused)
{
    CatalogConnection* const open = catalog ? catalog() : nullptr;
    if (!open || !open->isOpen())
        return CatalogNotOpenFailure(CatalogNotOpen, refused);
    return open;
}

Failure ChangedMeanwhileFailure(const QString& title, const QString& verb)
{
    return Failure{ChangedMeanwhile,
                   QStringLiteral("[%1]电影记录在这次修改之后被其他程序改过，不能%2（以免覆盖其他程序的修改）").arg(title, verb)};
}

} // namespace selvaro
