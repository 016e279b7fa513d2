#pragma once

#include <QImage>
#include <QString>

namespace selvaro::bench {

// Writes `picture` as a single-frame GIF89a: quantized to a 6x7x6 colour cube
// and LZW-compressed. Qt reads GIF but cannot write it, and the picture
// benchmark needs large GIF files of its own. Returns an error text, empty on
// success.
QString WriteGif(const QImage& picture, const QString& path);

} // namespace selvaro::bench
