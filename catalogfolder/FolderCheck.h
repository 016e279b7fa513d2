#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro {

struct FolderState
{
    // False when the folder or its catalog file cannot be written (permissions,
    // a read-only mount): the catalog can only be read there.
    bool writable = false;
    // Whether tarvio.mdb is there.
    bool hasCatalog = false;
};

// How a folder's name is marked where its catalog can only be read: after the
// folder in the window's title and in the tool's report.
inline QString ReadOnlyFolderMark()
{
    return QStringLiteral("（只读）");
}

// Looks at a catalog folder without changing anything. Fails, with errno's
// number and a description naming the folder, when it does not exist
// (2), is not a folder (20), or it or its catalog file cannot be read (13),
// and when its catalog file is a folder (21) or a FIFO, socket or device
// (22, naming which), or a link to one: never opened, so it never blocks.
Result<FolderState> InspectCatalogFolder(const QString& folder);

} // namespace selvaro
