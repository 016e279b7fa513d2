#pragma once

#include "LocalPath.h"
#include "MovieRecord.h"

#include <QString>

#include <array>

namespace selvaro {

// The stored paths of a movie: its movie files (the ";"-separated list, blank
// pieces skipped), then its picture when it has one.
template <typename PathFunction>
void ForEachMoviePath(const MovieRecord& movie, PathFunction&& path)
{
    qsizetype start = 0;
    const QString& files = movie.ul;
    for (qsizetype i = 0; i <= files.size(); ++i) {
        if (i < files.size() && files.at(i) != QLatin1Char(';'))
            continue;
        const QString piece = files.mid(start, i - start);
        if (!piece.trimmed().isEmpty())
            path(piece, false);
        start = i + 1;
    }
    if (!movie.page.trimmed().isEmpty())
        path(movie.page, true);
}

// A folder setting (movie folder or picture folder) as this machine sees it.
struct FolderSetting
{
    QString stored;       // as the setting holds it
    QString base;         // without trailing separators; empty for an empty setting
    StoredPathPlace place; // its place, the local folder without trailing "/"
};

// Where a stored path lies, with its folder and name on this machine.
struct LocatedPath
{
    StoredPathPlace place;
    QString folder;   // the local folder (no trailing "/"), empty when unresolved
    QString name;     // the file name in it
    int setting = -1; // the folder setting it lies in: 0 movie folder, 1 picture folder
};

// Locates stored paths against the two folder settings and the mounts. A path
// written as the fill buttons write it (setting, separator, name) is placed
// from the setting without resolving it again.
class PathLocator
{
public:
    PathLocator(PathResolver resolver, const QString& movieFolder, const QString& pictureFolder);

    LocatedPath Locate(const QString& stored) const;
    const std::array<FolderSetting, 2>& Settings() const { return m_settings; }
    const PathResolver& Resolver() const { return m_resolver; }

private:
    PathResolver m_resolver;
    std::array<FolderSetting, 2> m_settings;
};

// `path` with repeated "/" made one and no trailing "/" (but "/" itself).
QString NormalLocalPath(const QString& path);

} // namespace selvaro
