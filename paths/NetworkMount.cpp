/*
 * Finds the mount a file lies on and whether it is a network one. The path is made absolute with
 * links followed, through its nearest existing folder when it does not exist yet. It is then
 * matched against each mount point in table order, the last match wins, and only that mount's type
 * is checked.
 */
#include "paths/NetworkMount.h"

#include <QDir>
#include <QFileInfo>

namespace selvaro {

namespace {

// Whether path is the mount point or lies below it. Trailing slashes are trimmed and a slash must
// follow the folder, so /mnt/media holds /mnt/media/a but not /mnt/mediathek. The root mount holds
// every absolute path.
bool contains(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    QString folder = mountPoint;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The path with every link resolved, through the nearest folder above it
// that exists when it does not.
QString resolved(const QString& path)
{
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // canonicalFilePath is empty for a missing path, so its last part moves to rest and the parent
    // is tried: for /mnt/m/new/a.mkv with new missing, /mnt/m is resolved and new/a.mkv is
    // appended.
    while (true) {
        const QString canonical = QFileInfo(absolute).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
        const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(absolute + QLatin1Char('/') + rest);
        rest = rest.isEmpty() ? absolute.mid(slash + 1) : absolute.mid(slash + 1) + QLatin1Char('/') + rest;
        absolute.truncate(slash);
    }
}

} // namespace

bool IsNetworkFileSystem(const QString& type)
{
    // smbfs is the old SMB client, smb3 the name cifs mounts also take.
    static const QStringList types{QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
                                   QStringLiteral("nfs"), QStringLiteral("nfs4")};
    return types.contains(type);
}

std::optional<MountEntry> MountHolding(const QString& path, const std::vector<MountEntry>& mounts)
{
    std::optional<MountEntry> holding;
    for (const MountEntry& mount : mounts) {
        if (contains(mount.mountPoint, path))
            holding = mount;
    }
    return holding;
}

std::optional<MountEntry> NetworkMountOf(const QString& path, const QString& mountTable)
{
    std::optional<MountEntry> mount = MountHolding(resolved(path), ReadMountTable(mountTable));
    if (mount && IsNetworkFileSystem(mount->type))
        return mount;
    return std::nullopt;
}

QString MountText(const MountEntry& mount)
{
    return QStringLiteral("%1（%2，挂载于 %3）").arg(mount.source, mount.type, mount.mountPoint);
}

} // namespace selvaro
