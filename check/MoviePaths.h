#pragma once

#include "paths/LocalPath.h"
#include "catalog/MovieRecord.h"

#include <QString>
#include <QStringView>

#include <array>

namespace selvaro {

// The stored paths of a movie: its movie files (the ";"-separated list, blank
// pieces skipped), then its picture when it has one. The views point into the
// movie's own texts.
template <typename PathFunction>
void ForEachMoviePath(const MovieRecord& movie, PathFunction&& path)
{
    const QStringView files(movie.ul);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= files.size(); ++i) {
        if (i < files.size() && files[i] != QLatin1Char(';'))
            continue;
        const QStringView piece = files.sliced(start, i - start);
        if (!piece.trimmed().isEmpty())
            path(piece, false);
        start = i + 1;
    }
    if (!QStringView(movie.page).trimmed().isEmpty())
        path(QStringView(movie.page), true);
}

// A folder setting (movie folder or picture folder) as this machine sees it.
struct FolderSetting
{
    QString stored;       // as the setting holds it
    QString base;         // without trailing separators; empty for an empty setting
    StoredPathPlace place; // its place, the local folder without trailing "/"
};

// Where a stored path lies, with its folder and name on this machine. A path
// in a folder setting refers to that setting's place instead of holding a
// copy, and its name is a view into the stored text: keep both alive while
// this is used.
struct LocatedPath
{
    const FolderSetting* in = nullptr; // the setting it was placed from without resolving it again
    StoredPathPlace place;             // when not placed from a setting
    QString folder;                    // likewise: the local folder (no trailing "/"), empty when unresolved
    QStringView name;                  // the file name in the folder
    int setting = -1;                  // the folder setting it lies in: 0 movie folder, 1 picture folder

    const StoredPathPlace& Place() const { return in ? in->place : place; }
    const QString& Folder() const { return in ? in->place.local : folder; }
    // The local file; empty when unresolved.
    QString LocalPath() const;
};

// Locates stored paths against the two folder settings and the mounts. A path
// written as the fill buttons write it (setting, separator, name) is placed
// from the setting without resolving it again.
class PathLocator
{
public:
    PathLocator(PathResolver resolver, const QString& movieFolder, const QString& pictureFolder);

    LocatedPath Locate(QStringView stored) const;
    const std::array<FolderSetting, 2>& Settings() const { return m_settings; }
    const PathResolver& Resolver() const { return m_resolver; }

private:
    PathResolver m_resolver;
    std::array<FolderSetting, 2> m_settings;
};

// The one form in which local paths are compared: repeated "/" made one, no
// trailing "/" (but "/" itself), "." and ".." segments resolved by their text
// (".." above the root is the root).
QString NormalLocalPath(const QString& path);

// The one form in which stored paths are compared by their text: every
// separator a backslash, repeated ones made one (but the two that open a
// network path), "." and ".." segments resolved; a ".." that would climb
// above the share or the start is left as it stands.
QString NormalStoredPath(const QString& stored);

} // namespace selvaro
