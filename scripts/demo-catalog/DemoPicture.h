#pragma once

#include "DemoMovies.h"

#include <QImage>

namespace selvaro::demo {

// A poster for a demo movie: its colour, a moon over hills, and its title.
QImage DrawPoster(const DemoMovie& movie);

} // namespace selvaro::demo
