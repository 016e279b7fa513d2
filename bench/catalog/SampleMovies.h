#pragma once

#include "MovieRecord.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace selvaro::bench {

// The thirty types of the sample catalog.
QStringList sampleTypes();

// `count` movies with Chinese titles, actors and synopses of realistic length,
// types spread over sampleTypes(), the same for a given seed.
std::vector<MovieRecord> sampleMovies(int count, std::uint32_t seed);

} // namespace selvaro::bench
