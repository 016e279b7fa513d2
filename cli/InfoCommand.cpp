// info: what the catalog folder holds, read without changing anything there.
#include "cli/Subcommands.h"

#include "catalogfolder/CatalogFileFormat.h"
#include "cli/CommandCatalog.h"
#include "catalogfolder/CatalogFolder.h"
#include "catalog/CatalogStore.h"
#include "cli/ExitCodes.h"
#include "catalogfolder/FolderCheck.h"
#include "catalog/MovieBatch.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <cerrno>

namespace selvaro::cli {

namespace {

// Prints the report top to bottom and stops at the first step that fails, returning the console's
// failure code, so the lines printed before that step stay on screen.
int runInfo(const CommandRun& run)
{
    const Console& console = run.console;
    const QString catalogPath = CatalogFileIn(run.folder);
    // A writable folder gets nothing after its path; a read-only one gets ReadOnlyFolderMark,
    // since this report needs no write access.
    console.Line(QStringLiteral("目录：%1%2").arg(run.folder, run.folderState.writable ? QString() : ReadOnlyFolderMark()));
    console.Line(QStringLiteral("目录文件：%1").arg(catalogPath));
    // A report never creates a catalog: a folder without one says so.
    if (!run.folderState.hasCatalog)
        return console.Fail(MissingCatalogFailure(run));

    // The format is read from the file itself before any connection is opened, so an Access file
    // is described and then refused with code 26, with a hint naming import-access, instead of
    // being opened as SQLite.
    const Result<CatalogFileFormat> format = ReadCatalogFileFormat(catalogPath);
    if (!format)
        return console.Fail(format.failure());
    console.Line(QStringLiteral("格式：%1").arg(format.value().description));
    if (format.value().kind == CatalogFileFormat::Access)
        return console.Fail(Failure{26, QStringLiteral("这是 Access 格式的目录文件，本程序只能打开 SQLite 格式：%1；"
                                                   "可以用 selvaro-catalog import-access %1 把它转换为 SQLite 格式"
                                                   "（原来的文件保存为 tarvio.mdb.access），或在窗口中用 文件 → 导入 Access 目录…")
                                        .arg(catalogPath)});

    const Result<CatalogConnection> catalog = OpenCatalogForReading(run.folder);
    if (!catalog)
        return console.Fail(catalog.failure());
    // Counted by type, never listed: a catalog of millions is not held.
    const Result<std::vector<TypeCount>> types = CountTypes(catalog.value());
    if (!types)
        return console.Fail(types.failure());
    // Movies are summed over the type counts. For example, types holding 3 and 5 movies print 8
    // movies and 2 types.
    qint64 movies = 0;
    for (const TypeCount& type : types.value())
        movies += type.movies;
    console.Line(QStringLiteral("电影：%1 部").arg(movies));
    console.Line(QStringLiteral("类型：%1 类").arg(types.value().size()));

    const QString settingsPath = SettingsFileIn(run.folder);
    // The settings path is printed even when the file is absent, marked 不存在, and both keys are
    // still passed to ReadSetting.
    console.Line(QStringLiteral("设置文件：%1%2")
                     .arg(settingsPath, QFileInfo::exists(settingsPath) ? QString() : QStringLiteral("（不存在）")));
    const QString section = QString::fromUtf8(SettingsSection);
    console.Line(QStringLiteral("图片网络路径（%1）：%2")
                     .arg(QString::fromUtf8(PictureFolderKey),
                          ReadSetting(settingsPath, section, QString::fromUtf8(PictureFolderKey))));
    console.Line(QStringLiteral("电影文件网络路径（%1）：%2")
                     .arg(QString::fromUtf8(MovieFolderKey),
                          ReadSetting(settingsPath, section, QString::fromUtf8(MovieFolderKey))));
    return ExitDone;
}

} // namespace

Subcommand InfoCommand()
{
    return Subcommand{"info", "显示目录文件的位置和格式、电影和类型的数量，以及两个网络路径设置", 0, 0, nullptr, &runInfo, nullptr};
}

} // namespace selvaro::cli
