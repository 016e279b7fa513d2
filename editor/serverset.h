#pragma once

#include "catalog/CatalogStore.h"
#include "catalog/MovieRecord.h"
#include "common/Result.h"

#include <QString>

#include <optional>

namespace selvaro {

class Form_Server;

// The editor's procedures. They work on the window's controls and on its
// editor state; each returns the failure that stopped it, which the calling
// event handler shows to the operator.
namespace serverset {

// Today's date as the catalog stores it, "yyyy-mm-dd".
QString TodayText();

// Opens the catalog anew (dropping the previous connection), refreshes the
// window from it and enters add mode; then fails when the settings file is
// there but cannot be read at all (a FIFO, device or folder). Run at load,
// by "刷新" and after the messages that offer a refresh.
Status StartUp(Form_Server& form);

// Fills the grid, the status line, the path boxes, the type list and the
// date box. The entry boxes (Text2 0, 1, 2, 3 and 5) keep their texts.
Status RefreshCatalog(Form_Server& form);

// Empties the list and the status line, for a catalog folder whose catalog
// is not open (yet): no movie of another folder stays in view. The entry
// boxes keep their texts.
void ShowNoList(Form_Server& form);

// Puts the movie with this row id into the entry boxes; no box changes when
// the catalog no longer holds that row.
Status LoadMovie(Form_Server& form, qint64 rowid);

// The grid's current cell changed: loads the movie of the current row (by the
// row id the grid keeps for it) and enters update mode with that row. When
// the load fails the editor stays as it was, so a later save cannot
// overwrite a movie the boxes do not show.
Status SelectMovie(Form_Server& form);

// Prepares the boxes for a new entry: the first type (or an empty type box
// when the catalog has no types yet), empty movie files, title, actors and
// picture, today's date and the default synopsis. The mode and the current
// movie stay as they are.
Status ClearEntry(Form_Server& form);

// The entry as the boxes hold it, each text unchanged; the type is the type
// box's text.
MovieRecord EntryRecord(const Form_Server& form);

// A folder setting that a save could not write to the settings file.
struct UnwrittenSetting
{
    QString key;
    QString caption; // of the path box the setting comes from
    Failure failure;
};

// What a save did. The settings are written before the movie; the first one
// that cannot be written stops the save there: the other setting and the
// catalog stay as they were, so that the save can simply be tried again.
struct SaveOutcome
{
    std::optional<UnwrittenSetting> unwrittenSetting;
    // What the catalog write did, or its failure.
    Result<WriteOutcome> written = WriteOutcome::Done;
};

// Writes both folder settings from the path boxes, then appends the entry.
SaveOutcome AddMovie(Form_Server& form);

// Writes both folder settings from the path boxes, then stores in the movie
// with this row id the fields of the entry that differ from LoadedEntry;
// every other field keeps its stored value exactly. Once it has, CurrentName
// becomes the saved title; the next save changes the same row again.
SaveOutcome UpdateMovie(Form_Server& form, qint64 rowid);

} // namespace serverset
} // namespace selvaro
