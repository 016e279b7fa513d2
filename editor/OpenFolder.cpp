#include "editor/CatalogFolderPrompt.h"
#include "catalogfolder/FolderMemory.h"
#include "editor/Form_Server.h"

#include <QDir>
#include <QFileInfo>

namespace selvaro {

void Form_Server::OpenFolder()
{
    // An import or export works on the open catalog, and its end (the undo
    // step, the refresh) belongs to this folder.
    if (RefuseWhileBusy(QStringLiteral("打开目录")))
        return;
    const QString picked = m_toolkit.folders->AskForFolder(this, QStringLiteral("打开目录"), m_programFolder);
    if (picked.isEmpty())
        return;
    const std::optional<FolderToOpen> folder = SettleCatalogFolder(
        FolderChoice{QDir::cleanPath(QFileInfo(picked).absoluteFilePath()), FolderOrigin::Chosen}, *m_toolkit.messages,
        *m_toolkit.folders, this);
    if (!folder)
        return;
    FolderMemory().Remember(folder->folder);
    SetCatalogFolder(folder->folder, folder->readOnly);
}

} // namespace selvaro
