#pragma once

#include <QByteArray>
#include <QImage>

#include <utility>
#include <vector>

namespace selvaro {

// A picture as PNG bytes, with tEXt chunks of the given keys and Latin-1
// texts before its pixels. Written through libpng at zlib's fastest level
// with one cheap filter: Qt's PNG writer cost more than the scaled read of
// the poster it was made of, and writes longer texts as zTXt and keys with a
// colon wrongly. Empty when encoding fails.
QByteArray EncodePng(const QImage& image, const std::vector<std::pair<QByteArray, QByteArray>>& texts);

} // namespace selvaro
