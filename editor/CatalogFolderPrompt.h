#pragma once

#include "catalogfolder/CatalogFolder.h"

#include <QString>

#include <optional>

class QWidget;

namespace selvaro {

class FolderDialog;
class MessageBox;

// The folder the window is to open, once the operator has agreed to it.
struct FolderToOpen
{
    QString folder;
    FolderOrigin origin = FolderOrigin::None;
    bool readOnly = false; // the folder or its catalog cannot be written
};

// Settles which catalog folder to open, starting from `choice` (the start-up
// rule's answer, or a folder picked through 打开目录…), and asks the
// operator through the message-box and folder-dialog seams where needed:
// - no folder yet (a first run): explains what the folder is and asks for it;
// - a folder that is gone, is not a folder or cannot be read (a remembered
//   share no longer mounted): says so and offers to choose another;
// - a folder without tarvio.mdb: asks 新建/取消 before a new, empty catalog
//   is made there (取消 offers another folder); the program's own folder keeps
//   making one silently, as the portable layout always has. With backups of
//   it there, nothing is asked here: the window offers to restore one;
// - a folder that cannot be written: says it opens for reading only.
// Empty when the operator cancelled. Nothing is created or changed here.
std::optional<FolderToOpen> SettleCatalogFolder(const FolderChoice& choice, MessageBox& messages,
                                                FolderDialog& folders, QWidget* parent);

} // namespace selvaro
