#pragma once

#include "catalog/CatalogStore.h"

#include <QString>

#include <optional>

namespace selvaro {

// The editor's module-wide state, alive from the window's load to the end of
// the program. The window owns it; the procedures of serverset read and
// change it.
struct EditorState
{
    // The open catalog; replaced by every StartUp, closed until one succeeds.
    ::selvaro::CatalogConnection CatalogConnection;
    // Full path of the settings file; empty until the first refresh.
    QString SettingsPath;
    // True: a save appends a new movie. False: it overwrites CurrentRow.
    bool AddMode = false;
    // Row id of the movie last selected in the list: the key of the save in
    // update mode and of the delete command. Titles repeat; a row is the
    // movie. None before the first selection, and once another catalog is
    // shown.
    std::optional<qint64> CurrentRow;
    // That movie's title as the window names it in its messages; after a
    // save, the title saved.
    QString CurrentName;
    // The entry as the boxes showed it when that movie was loaded (or last
    // saved): a save in update mode writes only the fields that differ.
    MovieRecord LoadedEntry;
    // The catalog file last warned of as lying on a network file system: the
    // warning comes once, not at every refresh.
    QString NetworkWarningShownFor;
};

} // namespace selvaro
