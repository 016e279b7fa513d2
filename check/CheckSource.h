#pragma once

#include "check/CatalogCheck.h"
#include "common/Result.h"

#include <QString>

#include <memory>

namespace selvaro {

// What a check of the catalog folder `folder` looks at: every movie of its
// catalog in table order (type, movie files, title, picture, date), read
// through a connection of its own, and the two folder settings of its
// settings file. A folder without a catalog file fails: a check never makes one.
Result<std::shared_ptr<const CheckInput>> LoadCheckInput(const QString& folder);

} // namespace selvaro
