#include "CatalogCommand.h"

#include "CatalogStore.h"

namespace selvaro {

Result<CatalogConnection*> OpenCatalogFor(const CatalogAccess& catalog, const QString& refused)
{
    CatalogConnection* const open = catalog ? catalog() : nullptr;
    if (!open || !open->isOpen())
        return CatalogNotOpenFailure(CatalogNotOpen, refused);
    return open;
}

} // namespace selvaro
