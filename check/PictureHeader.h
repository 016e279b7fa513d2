#pragma once

#include <QByteArray>

namespace selvaro {

// How many bytes of a file the check reads to tell a picture.
inline constexpr int PictureHeaderSize = 64;

// Whether `header`, the first bytes of a file, starts a picture that the
// preview's loader reads. Judged by the header only: a damaged picture with a
// good header passes.
bool LooksLikePicture(const QByteArray& header);

} // namespace selvaro
