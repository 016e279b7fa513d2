#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace selvaro::bench {

// A photograph-like picture: a sky-to-ground gradient, a few soft light and
// shadow patches and per-pixel grain, so that JPEG, PNG and GIF have real
// work to do compressing it. The same size and seed give the same picture.
QImage PaintTestPicture(const QSize& size, std::uint32_t seed);

} // namespace selvaro::bench
