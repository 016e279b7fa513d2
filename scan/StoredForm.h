#pragma once

#include "check/MoviePaths.h"

#include <QString>

#include <vector>

namespace selvaro {

// How a file found on this machine is written into the catalog: as the fill
// buttons store a picked file (the folder setting, a backslash, the name, with
// the folders between them) when it lies under a folder setting's place; else
// as \\server\share\... when it lies on a mounted share; else as its local path.
class StoredForm
{
public:
    StoredForm(const QString& movieFolder, const QString& pictureFolder, const QString& mountTable);

    // `local`: an absolute path without "." or ".." parts.
    QString MovieFile(const QString& local) const { return stored(local, 0); }
    QString Picture(const QString& local) const { return stored(local, 1); }

    // Why the file at `local`, stored as `stored`, could not be read back from
    // the catalog as that same file: a ";" (which splits a file list, where
    // `inList`) or a control character anywhere in it, a "\" in a name (a
    // separator once stored), or any other spelling that leads elsewhere.
    // Empty when it reads back as itself.
    QString WhyUnstorable(const QString& local, const QString& stored, bool inList) const;

    const FolderSetting& Setting(int which) const { return m_locator.Settings()[size_t(which)]; }
    const PathLocator& Locator() const { return m_locator; }

private:
    QString stored(const QString& local, int preferred) const;

    PathLocator m_locator;
    std::vector<ShareMount> m_mounts;
};

} // namespace selvaro
