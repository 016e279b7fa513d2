#pragma once

#include "catalogfolder/FolderCheck.h"
#include "catalogfolder/FolderMemory.h"
#include "common/Result.h"

#include <QString>

namespace selvaro::cli {

struct CommandFolder
{
    QString folder;
    FolderState state;
};

// The catalog folder a subcommand works on: `folderOption` when given; else
// the window's rule without its dialog (the program's own folder when it
// holds the catalog files, else the folder the operator opened last). Fails
// when there is none, or it is gone, not a folder, or cannot be read.
Result<CommandFolder> ResolveCommandFolder(const QString& folderOption, const QString& programFolder,
                                           const FolderMemory& memory);

} // namespace selvaro::cli
