#include "check/MoviePaths.h"

#include <algorithm>

namespace selvaro {
namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString withoutTrailingSeparators(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && isSeparator(path.at(end - 1)))
        --end;
    return path.left(end);
}

bool isNetwork(const StoredPathPlace& place)
{
    return place.kind == StoredPathPlace::Kind::OnShare || place.kind == StoredPathPlace::Kind::ShareNotMounted;
}

} // namespace

QString NormalLocalPath(const QString& path)
{
    // Most paths are normal already: shared, not copied.
    if (!path.contains(QLatin1String("//")) && (path.size() <= 1 || !path.endsWith(QLatin1Char('/'))))
        return path;
    QString normal;
    normal.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && normal.endsWith(QLatin1Char('/')))
            continue;
        normal.append(c);
    }
    if (normal.size() > 1 && normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    return normal;
}

PathLocator::PathLocator(PathResolver resolver, const QString& movieFolder, const QString& pictureFolder)
    : m_resolver(std::move(resolver))
{
    const QString stored[2] = {movieFolder, pictureFolder};
    for (int i = 0; i < 2; ++i) {
        FolderSetting& setting = m_settings[size_t(i)];
        setting.stored = stored[i];
        if (stored[i].trimmed().isEmpty())
            continue;
        setting.base = withoutTrailingSeparators(stored[i]);
        setting.place = m_resolver.Resolve(stored[i]);
        setting.place.local = NormalLocalPath(setting.place.local);
    }
}

QString LocatedPath::LocalPath() const
{
    if (!in)
        return place.local;
    const QString& local = in->place.local;
    if (local.isEmpty())
        return {};
    QString path;
    path.reserve(local.size() + 1 + name.size());
    path.append(local);
    if (local != QLatin1String("/"))
        path.append(QLatin1Char('/'));
    return path.append(name);
}

LocatedPath PathLocator::Locate(QStringView stored) const
{
    for (int i = 0; i < 2; ++i) {
        const FolderSetting& setting = m_settings[size_t(i)];
        const qsizetype length = setting.base.size();
        if (length == 0 || stored.size() <= length + 1 || !isSeparator(stored[length]))
            continue;
        if (setting.place.kind == StoredPathPlace::Kind::Unusable)
            continue;
        // Windows names compare without regard to case on a share.
        // The exact spelling first: it is what the fill buttons write, and
        // far cheaper to compare than without regard to case.
        if (!stored.startsWith(setting.base)
            && !(isNetwork(setting.place) && stored.startsWith(setting.base, Qt::CaseInsensitive)))
            continue;
        const QStringView name = stored.sliced(length + 1);
        if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))
            || std::any_of(name.begin(), name.end(), isSeparator))
            continue;
        LocatedPath located;
        located.in = &setting;
        located.name = name;
        located.setting = i;
        return located;
    }

    LocatedPath located;
    located.place = m_resolver.Resolve(stored.toString());
    if (located.place.local.isEmpty())
        return located;
    located.place.local = NormalLocalPath(located.place.local);
    const QString& local = located.place.local;
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    located.folder = slash == 0 ? QStringLiteral("/") : local.left(slash);
    located.name = QStringView(local).sliced(slash + 1); // shares the buffer with every copy of `local`
    for (int i = 0; i < 2; ++i) {
        const FolderSetting& setting = m_settings[size_t(i)];
        const Qt::CaseSensitivity cs = isNetwork(setting.place) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!setting.place.local.isEmpty() && setting.place.local.compare(located.folder, cs) == 0) {
            located.setting = i;
            break;
        }
    }
    return located;
}

} // namespace selvaro
