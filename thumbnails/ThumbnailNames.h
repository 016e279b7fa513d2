#pragma once

#include <QString>

namespace selvaro {

// The two sizes of the shared cache: the longer side of a thumbnail is at
// most this many pixels, and each size has its folder.
enum class ThumbnailSize {
    Normal = 128,
    Large = 256,
};

inline int Pixels(ThumbnailSize size)
{
    return int(size);
}

// "normal" or "large".
QString FolderName(ThumbnailSize size);

// The smallest cached size whose thumbnails fill a box of `pixels` without
// being enlarged; Large above it.
ThumbnailSize SizeFor(int pixels);

// The file's URI as the cache names it: "file://" and the absolute path's
// bytes, every byte but the unreserved characters and "!$&'()*+,:=@/"
// percent-encoded ("/srv/图 1.jpg" is file:///srv/%E5%9B%BE%201.jpg).
QString ThumbnailUri(const QString& absolutePath);

// The cached file's name for a URI: the MD5 of the URI's bytes in lower-case
// hexadecimal, with ".png".
QString ThumbnailFileName(const QString& uri);

// The cache's root: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when
// that variable is unset or not absolute.
QString DefaultThumbnailRoot();

} // namespace selvaro
