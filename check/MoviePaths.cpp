/*
 * Brings paths to one comparable form, with "/" for local paths and backslashes for stored ones,
 * and places stored paths against the two folder settings. PathLocator resolves each setting once
 * when it is built. Locate places a path written as setting, separator and name straight from that
 * setting. Any other path is resolved whole, normalised and split into folder and name, and its
 * folder is compared with each setting's local folder. A LocatedPath placed from a setting points
 * at that setting inside the locator, so the locator must outlive it.
 */
#include "check/MoviePaths.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace selvaro {
namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString withoutTrailingSeparators(const QString& path)
{
    qsizetype end = path.size();
    // end > 1 keeps a lone separator, so "/" stays "/" while "C:\dir\\" becomes "C:\dir".
    while (end > 1 && isSeparator(path.at(end - 1)))
        --end;
    return path.left(end);
}

bool isNetwork(const StoredPathPlace& place)
{
    return place.kind == StoredPathPlace::Kind::OnShare || place.kind == StoredPathPlace::Kind::ShareNotMounted;
}

// Whether `path` holds a "." or ".." segment between `separators`.
template <typename IsSeparator>
bool hasDotSegment(QStringView path, IsSeparator&& isSeparatorChar)
{
    // A dot counts only when it opens a segment and one or two dots run up to a separator or the
    // end: "a/../b" and "a/." count, "a/..b" and "a/.x" do not.
    for (qsizetype i = path.indexOf(QLatin1Char('.')); i >= 0 && i < path.size(); i = path.indexOf(QLatin1Char('.'), i + 1)) {
        if (i > 0 && !isSeparatorChar(path[i - 1]))
            continue;
        qsizetype end = i + 1;
        if (end < path.size() && path[end] == QLatin1Char('.'))
            ++end;
        if (end == path.size() || isSeparatorChar(path[end]))
            return true;
    }
    return false;
}

// `segments` with "." dropped and ".." taking away the segment before it;
// none when ".." would climb above the first.
std::optional<QList<QStringView>> resolvedSegments(const QList<QStringView>& segments)
{
    // Empty segments are dropped as well, which collapses repeated separators.
    QList<QStringView> resolved;
    resolved.reserve(segments.size());
    for (const QStringView segment : segments) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (resolved.isEmpty())
                return std::nullopt;
            resolved.removeLast();
            continue;
        }
        resolved.append(segment);
    }
    return resolved;
}

QList<QStringView> splitSegments(QStringView path, bool anySeparator)
{
    QList<QStringView> segments;
    qsizetype start = 0;
    // i runs to size inclusive so the last segment is appended; "/a/" splits into "", "a" and "".
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !(anySeparator ? isSeparator(path[i]) : path[i] == QLatin1Char('/')))
            continue;
        segments.append(path.sliced(start, i - start));
        start = i + 1;
    }
    return segments;
}

} // namespace

QString NormalLocalPath(const QString& path)
{
    const auto slash = [](QChar c) { return c == QLatin1Char('/'); };
    // Most paths are normal already: shared, not copied.
    if (!path.contains(QLatin1String("//")) && (path.size() <= 1 || !path.endsWith(QLatin1Char('/')))
        && !hasDotSegment(path, slash))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    // Above the root is the root, as the file system has it.
    QList<QStringView> resolved;
    for (const QStringView segment : splitSegments(path, false)) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            // On an absolute path a ".." with nothing to remove is dropped; on a relative one it
            // is kept. So "/../a" gives "/a", and "a/../../b" gives "../b".
            if (!resolved.isEmpty() && resolved.back() != u"..")
                resolved.removeLast();
            else if (!absolute)
                resolved.append(segment);
            continue;
        }
        resolved.append(segment);
    }
    // A relative path that resolves to nothing, such as "./", gives an empty string.
    QString normal = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        if (i > 0)
            normal.append(QLatin1Char('/'));
        normal.append(resolved[i]);
    }
    return normal;
}

QString NormalStoredPath(const QString& stored)
{
    // The two opening separators may be of either kind, and they are set aside so the split does
    // not turn them into empty segments.
    const bool network = stored.size() >= 2 && isSeparator(stored[0]) && isSeparator(stored[1]);
    const QStringView body = QStringView(stored).sliced(network ? 2 : 0);
    // The path is kept as stored when it has no "/", no doubled backslash, no dot segment and no
    // trailing separator.
    if (!body.contains(QLatin1Char('/')) && !body.contains(QLatin1String("\\\\")) && !hasDotSegment(body, isSeparator)
        && (body.size() <= 1 || !isSeparator(body.back())))
        return stored;
    const QList<QStringView> segments = splitSegments(body, true);
    QString normal = network ? QStringLiteral("\\\\") : QString();
    if (network) {
        // \\server\share stays; "." and ".." resolve below it.
        if (segments.size() < 2)
            return QString(stored).replace(QLatin1Char('/'), QLatin1Char('\\'));
        // Resolving starts below server and share, so ".." cannot remove them:
        // "//srv/films/a/../b.mkv" gives \\srv\films\b.mkv.
        const std::optional<QList<QStringView>> below = resolvedSegments(segments.mid(2));
        if (!below)
            return QString(stored).replace(QLatin1Char('/'), QLatin1Char('\\'));
        normal.append(segments[0]).append(QLatin1Char('\\')).append(segments[1]);
        for (const QStringView segment : *below)
            normal.append(QLatin1Char('\\')).append(segment);
        return normal;
    }
    // The leading empty segment is dropped by resolvedSegments, so the root is put back by hand:
    // "/a//b/" gives \a\b.
    const bool rooted = !body.isEmpty() && isSeparator(body.front());
    const std::optional<QList<QStringView>> resolved = resolvedSegments(segments);
    if (!resolved)
        return QString(stored).replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (rooted)
        normal.append(QLatin1Char('\\'));
    for (qsizetype i = 0; i < resolved->size(); ++i) {
        if (i > 0)
            normal.append(QLatin1Char('\\'));
        normal.append((*resolved)[i]);
    }
    return normal;
}

PathLocator::PathLocator(PathResolver resolver, const QString& movieFolder, const QString& pictureFolder)
    : m_resolver(std::move(resolver))
{
    const QString stored[2] = {movieFolder, pictureFolder};
    for (int i = 0; i < 2; ++i) {
        FolderSetting& setting = m_settings[size_t(i)];
        setting.stored = stored[i];
        // base stays empty, which makes the first loop of Locate skip this setting.
        if (stored[i].trimmed().isEmpty())
            continue;
        setting.base = withoutTrailingSeparators(stored[i]);
        // Resolved once here; each path Locate places from this setting reuses this place.
        setting.place = m_resolver.Resolve(stored[i]);
        // Normalised so that it compares equal with the folders that Locate derives through
        // NormalLocalPath.
        setting.place.local = NormalLocalPath(setting.place.local);
    }
}

QString LocatedPath::LocalPath() const
{
    // Without a setting, place.local already holds the whole normalised local file.
    if (!in)
        return place.local;
    const QString& local = in->place.local;
    if (local.isEmpty())
        return {};
    QString path;
    path.reserve(local.size() + 1 + name.size());
    path.append(local);
    // The root already ends in "/"; this avoids "//name".
    if (local != QLatin1String("/"))
        path.append(QLatin1Char('/'));
    return path.append(name);
}

LocatedPath PathLocator::Locate(QStringView stored) const
{
    for (int i = 0; i < 2; ++i) {
        const FolderSetting& setting = m_settings[size_t(i)];
        const qsizetype length = setting.base.size();
        // For base "D:\Movies" (9 characters), the path must be longer than 10 characters and hold
        // a separator at index 9. So "D:\Movies\a.mkv" passes, while "D:\MoviesOld\a.mkv" and
        // "D:\Movies\" do not.
        if (length == 0 || stored.size() <= length + 1 || !isSeparator(stored[length]))
            continue;
        // Such a setting is passed over, and its paths go through the full resolve below.
        if (setting.place.kind == StoredPathPlace::Kind::Unusable)
            continue;
        // Windows names compare without regard to case on a share.
        // The exact spelling first: it is what the fill buttons write, and
        // far cheaper to compare than without regard to case.
        if (!stored.startsWith(setting.base)
            && !(isNetwork(setting.place) && stored.startsWith(setting.base, Qt::CaseInsensitive)))
            continue;
        // The prefix matched either exactly or, only for a setting on a share or an unmounted
        // share, without regard to case.
        const QStringView name = stored.sliced(length + 1);
        // What follows must be one plain name; "D:\Movies\sub\a.mkv", ".", ".." or a NUL fall
        // through to the full resolve.
        if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))
            || std::any_of(name.begin(), name.end(), isSeparator))
            continue;
        LocatedPath located;
        located.in = &setting;
        located.name = name;
        // The movie folder is tried before the picture folder, and the first match wins.
        located.setting = i;
        return located;
    }

    LocatedPath located;
    // An empty local result means unresolved: the path is returned with no folder or name, and
    // setting stays -1.
    located.place = m_resolver.Resolve(stored.toString());
    if (located.place.local.isEmpty())
        return located;
    located.place.local = NormalLocalPath(located.place.local);
    const QString& local = located.place.local;
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root gets "/" as its folder.
    located.folder = slash == 0 ? QStringLiteral("/") : local.left(slash);
    located.name = QStringView(local).sliced(slash + 1); // shares the buffer with every copy of `local`
    for (int i = 0; i < 2; ++i) {
        const FolderSetting& setting = m_settings[size_t(i)];
        // A share's folder compares without regard to case, a local one exactly.
        const Qt::CaseSensitivity cs = isNetwork(setting.place) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Only the file's direct folder is compared: /mnt/films/a.mkv lies in a setting at
        // /mnt/films, while /mnt/films/sub/a.mkv lies in none.
        if (!setting.place.local.isEmpty() && setting.place.local.compare(located.folder, cs) == 0) {
            located.setting = i;
            break;
        }
    }
    return located;
}

} // namespace selvaro
