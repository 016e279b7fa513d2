#include "paths/LocalPath.h"

#include <QChar>

namespace selvaro {
namespace {

// Windows compares server and share names without regard to ASCII case.
bool sameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

struct NetworkPath
{
    QString server;
    QString share;
    QStringList folders; // below the share, with "." and ".." already applied
};

bool isNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\"));
}

// Splits \\server\share\rest. Windows takes "/" as a separator too. None when
// the server or share is missing, or when ".." would leave the share.
std::optional<NetworkPath> parseNetworkPath(const QString& path)
{
    if (!isNetworkPath(path) || path.contains(QChar(0)))
        return std::nullopt;
    // Split by hand: a regular expression here cost more than the rest of
    // the resolution, which the catalog check runs for every stored path.
    QStringList parts;
    qsizetype start = 2;
    for (qsizetype i = 2; i <= path.size(); ++i) {
        if (i == path.size() || path.at(i) == QLatin1Char('\\') || path.at(i) == QLatin1Char('/')) {
            parts.append(path.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;

    NetworkPath network{parts[0], parts[1], {}};
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (network.folders.isEmpty())
                return std::nullopt;
            network.folders.removeLast();
            continue;
        }
        network.folders.append(part);
    }
    return network;
}

bool startsWithFolders(const QStringList& folders, const QStringList& prefix)
{
    if (prefix.size() > folders.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (!sameName(folders[i], prefix[i]))
            return false;
    }
    return true;
}

QString joinLocal(const QString& folder, const QString& rest)
{
    if (rest.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + rest : folder + QLatin1Char('/') + rest;
}

const ShareMount* mountFor(const NetworkPath& network, const std::vector<ShareMount>& mounts)
{
    const ShareMount* best = nullptr;
    for (const ShareMount& mount : mounts) {
        if (!sameName(mount.server, network.server) || !sameName(mount.share, network.share)
            || !startsWithFolders(network.folders, mount.prefix))
            continue;
        if (!best || mount.prefix.size() > best->prefix.size())
            best = &mount;
    }
    return best;
}

bool isLocalPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
}

// A local folder setting is joined to a file name with a backslash, as the
// clients expect ("/srv/pics\x.jpg"); on this machine that backslash, like
// any other in the path, is a separator.
QString localSeparators(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

PathResolver::PathResolver(const QString& mountTable) : m_mounts(ReadShareMounts(mountTable)) {}

PathResolver::PathResolver(std::vector<ShareMount> mounts) : m_mounts(std::move(mounts)) {}

StoredPathPlace PathResolver::Resolve(const QString& storedPath) const
{
    using Kind = StoredPathPlace::Kind;
    if (isLocalPath(storedPath))
        return {Kind::Local, localSeparators(storedPath), {}, {}};
    const std::optional<NetworkPath> network = parseNetworkPath(storedPath);
    if (!network)
        return {};
    const QString share = QStringLiteral("\\\\%1\\%2").arg(network->server, network->share);
    const ShareMount* mount = mountFor(*network, m_mounts);
    if (!mount)
        return {Kind::ShareNotMounted, {}, share, {}};
    const QString rest = network->folders.mid(mount->prefix.size()).join(QLatin1Char('/'));
    return {Kind::OnShare, joinLocal(mount->mountPoint, rest), share, mount->mountPoint};
}

std::optional<QString> LocalPathFor(const QString& storedPath, const QString& mountTable)
{
    // Only a network path needs the mount table.
    if (isLocalPath(storedPath))
        return localSeparators(storedPath);
    if (!isNetworkPath(storedPath))
        return std::nullopt;
    const StoredPathPlace place = PathResolver(mountTable).Resolve(storedPath);
    if (place.kind != StoredPathPlace::Kind::OnShare)
        return std::nullopt;
    return place.local;
}

std::optional<QString> DialogFolderFor(const QString& folder, const QString& mountTable)
{
    return LocalPathFor(folder, mountTable);
}

} // namespace selvaro
