#pragma once

#include "paths/MountTable.h"

#include <QString>

#include <optional>
#include <vector>

namespace selvaro {

// Whether a file system type names a network file system (SMB/CIFS or NFS),
// on which SQLite's file locks cannot be relied upon.
bool IsNetworkFileSystem(const QString& type);

// The mount that `path` lies on: the last mount in the table whose mount
// point is `path` or one of its folders (a later mount hides what was mounted
// before it at or below its mount point). `path` is taken as it stands: give
// it with links resolved. None when no mount holds it.
std::optional<MountEntry> MountHolding(const QString& path, const std::vector<MountEntry>& mounts);

// The network mount that the file or folder `path` really lies on, after
// following links, or none for a local one. A path that does not exist yet
// is looked up through its nearest existing folder.
std::optional<MountEntry> NetworkMountOf(const QString& path, const QString& mountTable = SystemMountTable);

// A mount as the operator reads it: "srv:/export（nfs4，挂载于 /mnt/media）".
QString MountText(const MountEntry& mount);

} // namespace selvaro
