#pragma once

#include <QString>

namespace selvaro {

// Where the folder to open came from.
enum class FolderOrigin {
    CommandLine,   // selvaro FOLDER, selvaro-catalog --folder DIR
    ProgramFolder, // the program's own folder holds a catalog or settings file
    Remembered,    // the folder the operator opened last
    Chosen,        // picked by the operator in a dialog
    None,          // none of these: a first run
};

struct FolderChoice
{
    QString folder; // absolute; empty when origin is None
    FolderOrigin origin = FolderOrigin::None;
};

// True when `folder` holds tarvio.mdb or mediaserver.ini: the portable layout,
// where the program lives beside the media server's files.
bool HoldsCatalogFiles(const QString& folder);

// The folder to open at start: the one named on the command line; else the
// program's own folder when it holds the catalog files; else the folder
// remembered from the last run; else none. Nothing is checked here beyond
// the program folder's contents; a named or remembered folder may be gone.
FolderChoice ChooseCatalogFolder(const QString& argument, const QString& programFolder, const QString& remembered);

// The catalog file and the settings file in `folder`.
QString CatalogFileIn(const QString& folder);
QString SettingsFileIn(const QString& folder);

} // namespace selvaro
