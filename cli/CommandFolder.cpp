/*
 * Chooses the folder a subcommand works on by the window's rule, then inspects it, returning the
 * folder with its state or the failure that stopped it.
 */
#include "cli/CommandFolder.h"

#include "catalogfolder/CatalogFolder.h"

#include <cerrno>

namespace selvaro::cli {

Result<CommandFolder> ResolveCommandFolder(const QString& folderOption, const QString& programFolder,
                                           const FolderMemory& memory)
{
    const FolderChoice choice = ChooseCatalogFolder(folderOption, programFolder, memory.LastFolder());
    if (choice.origin == FolderOrigin::None)
        return Failure{ENOENT, QStringLiteral("没有指定目录：程序所在的目录中没有 tarvio.mdb 或 mediaserver.ini，"
                                              "也没有上次打开的目录；请用 --folder 指定媒体服务器的目录")};
    Result<FolderState> state = InspectCatalogFolder(choice.folder);
    if (!state) {
        Failure failure = state.failure();
        // A remembered folder that fails inspection may be a share that is no longer mounted, so
        // its failure is prefixed with advice to pass --folder.
        if (choice.origin == FolderOrigin::Remembered)
            failure.description = QStringLiteral("上次打开的目录已无法使用（网络共享没有挂载？），请用 --folder 指定目录；")
                                  + failure.description;
        return failure;
    }
    return CommandFolder{choice.folder, state.value()};
}

} // namespace selvaro::cli
