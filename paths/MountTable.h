#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro {

// The kernel's table of this process's mounts.
inline constexpr char SystemMountTable[] = "/proc/self/mounts";

// A Windows share mounted on this machine: //server/share (or a folder
// inside it, `prefix`) is reachable under `mountPoint`.
struct ShareMount
{
    QString server;
    QString share;
    QStringList prefix; // folders below the share that the mount starts at
    QString mountPoint;
};

// The CIFS/SMB mounts listed in a mount table (the format of /proc/mounts),
// in the table's order. An unreadable table lists nothing.
std::vector<ShareMount> ReadShareMounts(const QString& mountTableFile);

} // namespace selvaro
