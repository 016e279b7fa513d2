#pragma once

#include "Result.h"

#include <QString>

namespace selvaro::cli {

// A file a command writes on request must not be one of the operator's own in
// the catalog folder: the catalog, its journals, the settings file, the
// Access original or a backup, however the path spells it (the same device
// and inode). Fails naming the file otherwise.
Status RequireNotOperatorFile(const QString& folder, const QString& target);

} // namespace selvaro::cli
