#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>

namespace selvaro {

// The text chunks of a PNG file, read in its bytes: Qt's PNG handler takes
// "Key: value" apart at the colon, so it cannot read the cache's keys
// ("Thumb::URI").

// The tEXt chunks before the first pixel data, key to text; empty for bytes
// that are no PNG file. A chunk whose check sum does not match is left out.
std::map<QByteArray, QByteArray> PngTexts(QByteArrayView png);

} // namespace selvaro
