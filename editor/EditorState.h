#pragma once

#include "CatalogStore.h"

#include <QString>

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
    // True: a save appends a new movie. False: it overwrites CurrentName.
    bool AddMode = false;
    // Title of the movie last selected in the list: the key of the save in
    // update mode and of the delete command.
    QString CurrentName;
    // The entry as the boxes showed it when that movie was loaded (or last
    // saved): a save in update mode writes only the fields that differ.
    MovieRecord LoadedEntry;
    // The catalog file last warned of as lying on a network file system: the
    // warning comes once, not at every refresh.
    QString NetworkWarningShownFor;
};

} // namespace selvaro
