#pragma once

#include "files/FileDescriptor.h"
#include "common/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace selvaro {

// What stands at a path where a regular file was expected, as the operator
// reads it ("文件夹", "命名管道（FIFO）", "套接字", "字符设备", "块设备");
// empty for a regular file.
QString SpecialFileKind(mode_t mode);

// The mode of what stands at `path` (links followed) when that is no regular
// file: a folder, FIFO, socket or device. None for a regular file, and for a
// path that cannot be examined, whose opening will say why. Never opens it.
std::optional<mode_t> SpecialFileAt(const QString& path);

// A file opened by OpenRegularFile, or why it was not.
struct RegularFileOpening
{
    FileDescriptor fd; // open for reading when the opening succeeded
    int error = 0;     // the failed call's errno; EISDIR for a folder and
                       // EINVAL for anything else that is no regular file
    mode_t found = 0;  // with EISDIR and EINVAL: the mode of what was there

    bool ok() const { return fd.valid(); }
};

// Opens `path` for reading only when it is a regular file (or a link to one).
// A folder, FIFO, socket or device is refused before anything opens it:
// opening a FIFO waits for a writer, and a device may act on being opened.
// The open itself never blocks, and the file is checked again once open, so
// one swapped in meanwhile is refused too. Reads then block as usual. An
// empty path is a missing file (ENOENT).
RegularFileOpening OpenRegularFile(const QString& path);

// Why a file of type `mode` (st_mode) cannot be read or written as a file:
// a folder (EISDIR) or a FIFO, socket or device (EINVAL), which would block
// an open or never end; no value for a regular file. `what` and `kind` name
// the failure as in FileFailure.
std::optional<Failure> NotRegularFileFailure(mode_t mode, const QString& path, const QString& kind,
                                             const QString& what);

// The whole content of the regular file at `path` (opened as OpenRegularFile
// opens it), or no value when there is none. Failures are numbered by errno
// and named as in FileFailure.
Result<std::optional<QByteArray>> ReadRegularFile(const QString& path, const QString& kind);

} // namespace selvaro
