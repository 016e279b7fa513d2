#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace selvaro {

// The whole content of the file at `path`, or no value when there is no such
// file. A FIFO, socket, device or folder is refused at once, never opened in
// a way that could block. Failures carry the errno and name the file.
Result<std::optional<QByteArray>> LoadProfileFile(const QString& path);

// Replaces the content of the file at `path` with `bytes` durably: every
// byte is on the disk before the new content counts, a failed write leaves
// the old file byte for byte, and the file keeps its owner, group, mode and
// every link, so the media server can always read it. A file that exists
// but may not be written fails with EACCES and stays as it was.
Status SaveProfileFile(const QString& path, QByteArrayView bytes);

} // namespace selvaro
