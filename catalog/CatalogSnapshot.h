#pragma once

#include "catalog/CatalogStore.h"

#include <QString>

namespace selvaro {

// Copies the open catalog, as one consistent snapshot, into a new SQLite file
// at targetPath (sqlite3_backup). The copy is written beside the target under
// a scratch name, synced, and only then moved into place; a file already at
// targetPath is never replaced (the failure's number is then EEXIST).
Status BackupCatalog(const CatalogConnection& catalog, const QString& targetPath);

} // namespace selvaro
