/*
 * Builds the catalog and settings file paths inside a folder and picks the folder to open at
 * start. The order is the command line, then the program folder when it holds either file, then
 * the remembered folder. Each chosen folder is made absolute and cleaned, and the static_assert
 * keeps the two settings file names equal.
 */
#include "catalogfolder/CatalogFolder.h"

#include "catalog/CatalogStore.h"
#include "files/OwnedFiles.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace selvaro {

static_assert(std::string_view(SettingsFileName) == std::string_view(OwnedSettingsFileName));

namespace {

QString absolute(const QString& folder)
{
    // Relative names resolve against the working directory, and cleanPath drops . and .. segments
    // and doubled slashes.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

QString CatalogFileIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromUtf8(CatalogFileName));
}

QString SettingsFileIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromUtf8(SettingsFileName));
}

bool HoldsCatalogFiles(const QString& folder)
{
    // exists() follows links; a dangling link named tarvio.mdb still marks
    // the folder as the operator's, so it is not passed over for another.
    const auto present = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    // An empty name is refused first, since QDir would take it as the working directory.
    return !folder.isEmpty() && (present(CatalogFileIn(folder)) || present(SettingsFileIn(folder)));
}

FolderChoice ChooseCatalogFolder(const QString& argument, const QString& programFolder, const QString& remembered)
{
    if (!argument.isEmpty())
        return {absolute(argument), FolderOrigin::CommandLine};
    if (HoldsCatalogFiles(programFolder))
        return {absolute(programFolder), FolderOrigin::ProgramFolder};
    if (!remembered.isEmpty())
        return {absolute(remembered), FolderOrigin::Remembered};
    return {};
}

} // namespace selvaro
