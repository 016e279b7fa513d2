#include "catalogfolder/FolderCheck.h"

#include "catalogfolder/CatalogFolder.h"
#include "files/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace selvaro {

namespace {

// Asks the kernel with the effective ids, as the open calls that follow will.
bool allowed(const QString& path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

} // namespace

Result<FolderState> InspectCatalogFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists())
        return Failure{ENOENT, QStringLiteral("目录不存在：%1").arg(folder)};
    if (!info.isDir())
        return Failure{ENOTDIR, QStringLiteral("不是目录：%1").arg(folder)};
    if (!allowed(folder, R_OK | X_OK))
        return Failure{EACCES, QStringLiteral("没有读取目录的权限：%1").arg(folder)};

    FolderState state;
    const QString catalog = CatalogFileIn(folder);
    const QFileInfo catalogInfo(catalog);
    state.hasCatalog = catalogInfo.exists();
    // A FIFO would stop every later open or read for ever, and a device is
    // no catalog: refused here, by stat alone, before anything opens it.
    if (const std::optional<mode_t> special = SpecialFileAt(catalog))
        return *NotRegularFileFailure(*special, catalog, QStringLiteral("目录文件"), QStringLiteral("无法打开"));
    if (state.hasCatalog && !allowed(catalog, R_OK))
        return Failure{EACCES, QStringLiteral("没有读取目录文件的权限：%1").arg(catalog)};
    // A new catalog, and SQLite's journal beside an existing one, need the
    // folder to be writable.
    state.writable = allowed(folder, W_OK | X_OK) && (!state.hasCatalog || allowed(catalog, W_OK));
    return state;
}

} // namespace selvaro
