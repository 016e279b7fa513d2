#pragma once

#include <QByteArray>
#include <QString>

namespace selvaro {

// Renames `from` to `to` without ever replacing a file at `to`, all or
// nothing: when it fails, `from` is still where it was and `to` is as before,
// so it serves the operator's own files (a catalog kept aside) as well as
// scratch files. On a file system without renameat2's RENAME_NOREPLACE a hard
// link and an unlink do the same. Returns 0 or the errno (EEXIST: the name is
// taken).
int RenameKeeping(const QByteArray& from, const QByteArray& to);
int RenameKeeping(const QString& fromPath, const QString& toPath);

} // namespace selvaro
