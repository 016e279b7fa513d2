#pragma once

#include "common/Result.h"
#include "thumbnails/ThumbnailNames.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace selvaro {

namespace ThumbnailError {
// The numbers the window's picture preview gives the same faults.
inline constexpr int TooLarge = 7;
inline constexpr int InvalidPicture = 481;
} // namespace ThumbnailError

// The largest picture a thumbnail is made of (as the preview's limit): its
// decoding would otherwise take memory without bound.
inline constexpr std::int64_t MaxThumbnailSourcePixels = std::int64_t{16384} * 16384;

// Thumbnails of picture files in the desktop's shared cache: root/normal
// and root/large hold PNG files named by the MD5 of the picture's URI,
// carrying the URI and the picture's modification time (Thumb::URI,
// Thumb::MTime). A cached thumbnail is used while both match; otherwise it
// is made again from the picture with a scaled read and renamed into place,
// readable by its owner only (0600, its folders 0700), so a file manager
// finds it too. A picture that does not decode is recorded in
// root/fail/selvaro-<version>, and not tried again until it changes.
// Holds no state of its own: any thread may call it at any time.
class ThumbnailCache
{
public:
    explicit ThumbnailCache(QString root = DefaultThumbnailRoot());

    const QString& Root() const { return m_root; }
    // Where the thumbnail of `absolutePath` is kept, and where a failure
    // to read it is recorded.
    QString CachedFile(const QString& absolutePath, ThumbnailSize size) const;
    QString FailureFile(const QString& absolutePath) const;

    // The thumbnail of the picture at `absolutePath`, at most Pixels(size)
    // on its longer side (a smaller picture is not enlarged). Reads the
    // picture file, which may wait as long as its file system does: call it
    // off the window's thread. A missing or unreadable file fails with its
    // errno; a file that is no picture, or was recorded as such, with 481.
    Result<QImage> Thumbnail(const QString& absolutePath, ThumbnailSize size) const;

private:
    QString m_root;
};

} // namespace selvaro
