#pragma once

#include "scripts/demo-catalog/DemoMovies.h"

#include <QImage>

namespace selvaro::demo {

// A poster for a demo movie: its colour, a moon over hills, and its title.
QImage DrawPoster(const DemoMovie& movie);

} // namespace selvaro::demo
