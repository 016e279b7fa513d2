#pragma once

#include "common/Result.h"

#include <QString>

#include <sys/types.h>

namespace selvaro {

// Failures of the window toolkit. The numbers are the ones the operator's
// older tools used for the same faults, so error 53 still means a missing
// file wherever the window tells errors apart by number.
namespace ToolkitError {
inline constexpr int InvalidCall = 5;
inline constexpr int OutOfMemory = 7;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIo = 57;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathAccess = 75;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int SubscriptOutOfRange = 381;
inline constexpr int InvalidPicture = 481;
inline constexpr int CannotRemoveHeaderRow = 30015;
} // namespace ToolkitError

struct RegularFileOpening;

// A file's errno as the window numbers it: a missing file 53, no permission
// 70, anything else 57.
Failure ToolkitFileFailure(int error, const QString& path);
// A read that failed on the device: 57, naming the file and the reason.
Failure ToolkitDeviceFailure(const QString& path, const QString& reason);
// A folder, FIFO, socket or device where a file was expected: 75, naming
// what it is.
Failure ToolkitNotRegularFailure(mode_t mode, const QString& path);
// Why OpenRegularFile did not open `path`, numbered as above.
Failure ToolkitFileFailure(const RegularFileOpening& failed, const QString& path);

} // namespace selvaro
