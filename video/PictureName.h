#pragma once

#include <QString>

namespace selvaro {

// The name, without extension, of a picture file made for a movie titled
// `title`, safe on the Windows share the media server reads: none of
// \ / : * ? " < > |, no control characters, no leading or trailing dots or
// spaces, not a reserved DOS name (CON, NUL, COM1...), at most
// MaxPictureNameBytes bytes of UTF-8 (cut between whole characters). A
// title with nothing left gives "影片".
QString PictureBaseName(const QString& title);

// Room left for " (99).jpg" within the 255 bytes a file name may take.
inline constexpr int MaxPictureNameBytes = 200;

// The n-th name tried for a picture: "name.jpg", then "name (2).jpg"...
QString PictureFileName(const QString& baseName, int attempt);

} // namespace selvaro
