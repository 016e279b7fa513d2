#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro {

// The kernel's table of this process's mounts.
inline constexpr char SystemMountTable[] = "/proc/self/mounts";

// One line of a mount table: what is mounted where, as which file system.
struct MountEntry
{
    QString source;     // e.g. //server/share, server:/export, /dev/sda1
    QString mountPoint; // an absolute local folder
    QString type;       // the file system's type: ext4, cifs, nfs4, ...
};

// Every mount listed in a mount table (the format of /proc/mounts), in the
// table's order, with the kernel's escapes decoded. An unreadable table
// lists nothing.
std::vector<MountEntry> ReadMountTable(const QString& mountTableFile);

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
