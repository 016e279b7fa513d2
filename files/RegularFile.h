#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace selvaro {

// Why a file of type `mode` (st_mode) cannot be read or written as a file:
// a folder (EISDIR) or a FIFO, socket or device (EINVAL), which would block
// an open or never end; no value for a regular file. `what` and `kind` name
// the failure as in FileFailure.
std::optional<Failure> NotRegularFileFailure(mode_t mode, const QString& path, const QString& kind,
                                             const QString& what);

// The whole content of the regular file at `path`, or no value when there
// is none. Anything else at the path is refused at once; the file is opened
// without blocking, and checked again once open.
Result<std::optional<QByteArray>> ReadRegularFile(const QString& path, const QString& kind);

} // namespace selvaro
