#pragma once

#include "MountTable.h"

#include <QString>

#include <optional>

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

// The local folder in which to open the pick-file dialog for a folder
// setting: a network folder's mounted local folder, a local folder itself, or
// none (the dialog then opens where it would otherwise).
std::optional<QString> DialogFolderFor(const QString& folder, const QString& mountTable = SystemMountTable);

} // namespace selvaro
