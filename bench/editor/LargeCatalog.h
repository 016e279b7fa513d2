#pragma once

#include <QString>

namespace selvaro::bench {

inline constexpr int TypeCount = 30;

// Writes `movies` movies of TypeCount types into the catalog of `folder`
// (created through the store, so it has the store's table and index), with
// Chinese titles, actors and synopses of realistic lengths. Returns an error
// text, empty on success.
QString WriteLargeCatalog(const QString& folder, int movies);

// The title of the movie the listing shows in the middle.
QString MiddleTitle(const QString& folder);

} // namespace selvaro::bench
