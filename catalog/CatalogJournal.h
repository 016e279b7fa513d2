#pragma once

#include "catalog/CatalogState.h"

namespace selvaro {

// On a network file system SQLite's locks cannot be relied upon and WAL cannot
// work at all (its index lives in memory shared only on one machine), so
// there the catalog keeps the rollback journal. A catalog found in WAL mode
// on such a mount is switched back to the rollback journal; where that cannot
// be done (another program has it open, or it is write-protected) it is
// refused, still in WAL mode, with SQLite's reason and the mount named.
Status keepRollbackJournal(CatalogConnection::State& state, const MountEntry& mount);

} // namespace selvaro
