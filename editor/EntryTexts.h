#pragma once

#include "catalog/NewMovieTexts.h" // DefaultSynopsis, which a new entry starts with

namespace selvaro {

// What the path boxes hold before the settings file has been read: the share
// "mov" of the media server.
inline constexpr char InitialSharePath[] = "\\\\mediasrv\\mov";

// The grid's header: the spaces give the three columns their widths.
inline constexpr char CatalogHeader[] = "类  型   |片                   名             |收录日期   ";

} // namespace selvaro
