#pragma once

#include "files/DurableFile.h"

namespace selvaro {

// Rewrites the existing regular file `target` in place, so that it keeps its
// inode: owner, group, mode, extended attributes and every hard link. A
// synced copy of the old bytes stays beside it until the new bytes are
// synced; a failed write puts the old bytes back. Failures name `shownPath`.
Status RewriteInPlace(const QString& shownPath, const QString& target, const ByteProducer& produce,
                      const DurableWriteOptions& options);

} // namespace selvaro
