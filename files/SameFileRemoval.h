#pragma once

#include <QString>

namespace selvaro {

// Removes `path` only while it still names the file open as `fd` (same
// device and inode): a file that took the name after it was checked stays.
// 0, or the errno of the failure (ESTALE when the name now holds another
// file).
int RemoveIfStillSame(int fd, const QString& path);

// A scratch file that a killed run of Selvaro left: removed when `path` is a
// plain file (no link followed) that no running process holds locked
// (flock), and still that file when it goes. True when removed.
bool RemoveUnheldScratch(const QString& path);

} // namespace selvaro
