#pragma once

#include <QString>

namespace selvaro {

// Renames `fromPath` to `toPath` without ever replacing a file at `toPath`,
// and keeps `fromPath` where it was when the rename fails: it is meant for
// the operator's own files (a catalog kept aside), not only scratch files.
// On a file system without renameat2's RENAME_NOREPLACE a hard link and an
// unlink do the same. Returns 0 or the errno (EEXIST: the name is taken).
int RenameKeeping(const QString& fromPath, const QString& toPath);

} // namespace selvaro
