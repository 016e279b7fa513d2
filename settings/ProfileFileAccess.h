#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace selvaro {

// The whole content of the file at `path`, or no value when there is no such
// file. Failures carry the errno of the system call and name the file.
Result<std::optional<QByteArray>> LoadProfileFile(const QString& path);

// Replaces the file at `path` with `bytes` atomically: a crash leaves the old
// file or the new one, never a mix. A file that exists but may not be written
// fails with EACCES and stays as it was.
Status SaveProfileFile(const QString& path, QByteArrayView bytes);

} // namespace selvaro
