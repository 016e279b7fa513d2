#pragma once

#include "paths/MountTable.h"

#include <QString>

#include <optional>
#include <vector>

namespace selvaro {

// Paths in the catalog and the settings file are kept in the form the
// player's clients read: Windows network paths such as \\server\share\x.jpg.
// These functions find where such a path can be opened on this machine; they
// never change the stored text.

// The local file for a stored path:
// - \\server\share\rest: under the mount point of a CIFS/SMB mount of
//   //server/share listed in `mountTable` (server and share names compared
//   without regard to ASCII case; of several mounts the one reaching deepest
//   into the share wins); none when the share is not mounted or ".." would
//   climb out of the share;
// - a local absolute path ("/srv/pics/x.jpg"): itself, with any backslash
//   taken as a separator, since a local folder setting is joined to a file
//   name with one ("/srv/pics\x.jpg" is /srv/pics/x.jpg);
// - anything else (empty, relative, a drive letter): none.
std::optional<QString> LocalPathFor(const QString& storedPath, const QString& mountTable = SystemMountTable);

// Where a stored path lies on this machine, and through which share.
struct StoredPathPlace
{
    enum class Kind {
        Local,           // a local absolute path
        OnShare,         // a network path on a mounted share
        ShareNotMounted, // a network path whose share no mount reaches
        Unusable,        // empty, relative, a drive letter, or ".." out of the share
    };
    Kind kind = Kind::Unusable;
    QString local; // the local file (Local, OnShare)
    QString share; // \\server\share as stored (OnShare, ShareNotMounted)
    QString root;  // the mount point the share is reached through (OnShare)
};

// Resolves many stored paths against one reading of a mount table, with the
// rules of LocalPathFor.
class PathResolver
{
public:
    explicit PathResolver(const QString& mountTable = SystemMountTable);
    explicit PathResolver(std::vector<ShareMount> mounts);

    StoredPathPlace Resolve(const QString& storedPath) const;

private:
    std::vector<ShareMount> m_mounts;
};

// The local folder in which to open the pick-file dialog for a folder
// setting: a network folder's mounted local folder, a local folder itself, or
// none (the dialog then opens where it would otherwise).
std::optional<QString> DialogFolderFor(const QString& folder, const QString& mountTable = SystemMountTable);

} // namespace selvaro
