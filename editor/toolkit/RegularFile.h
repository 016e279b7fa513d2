#pragma once

#include "Result.h"

#include <QFile>
#include <QString>

#include <memory>

namespace selvaro {

// Opens `path` for reading, but only when it is a regular file (or a link to
// one). A FIFO, socket or device is refused with error 75 before anything
// opens it: opening a FIFO waits for a writer, and a device may act on being
// opened. The file is opened without blocking and checked again, so one
// swapped in meanwhile is refused too. Missing: error 53; no permission: 70.
Result<std::unique_ptr<QFile>> OpenRegularFile(const QString& path);

// The same test without opening anything.
Status CheckRegularFile(const QString& path);

// For a path the operator chose: refuses, without opening it, a path that
// exists and is no regular file; a path that cannot be examined passes.
Status RefuseSpecialFile(const QString& path);

} // namespace selvaro
