#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <utility>
#include <vector>

namespace selvaro {

// The text chunks of a PNG file, read and written in its bytes. Qt's PNG
// handler takes "Key: value" apart at the colon, so it can neither write nor
// read the cache's keys ("Thumb::URI"); and it compresses longer texts into
// zTXt chunks, which not every reader of the cache reads.

// Inserts one tEXt chunk for each key and Latin-1 text after the header
// chunk of `png`; false when `png` does not start with one.
bool InsertPngTexts(QByteArray& png, const std::vector<std::pair<QByteArray, QByteArray>>& texts);

// The tEXt chunks before the first pixel data, key to text; empty for bytes
// that are no PNG file. A chunk whose check sum does not match is left out.
std::map<QByteArray, QByteArray> PngTexts(QByteArrayView png);

} // namespace selvaro
