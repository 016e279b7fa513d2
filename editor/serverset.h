#pragma once

#include "Result.h"

#include <QString>

namespace selvaro {

class Form_Server;

// The editor's procedures. They work on the window's controls and on its
// editor state; each returns the failure that stopped it, which the calling
// event handler shows to the operator.
namespace serverset {

// Today's date as the catalog stores it, "yyyy-mm-dd".
QString TodayText();

// Opens the catalog anew (dropping the previous connection), refreshes the
// window from it and enters add mode. Run at load, by "刷新" and after the
// messages that offer a refresh.
Status StartUp(Form_Server& form);

// Fills the grid, the status line, the path boxes, the type list and the
// date box. The entry boxes (Text2 0, 1, 2, 3 and 5) keep their texts.
Status RefreshCatalog(Form_Server& form);

// Puts the movie titled `title` into the entry boxes; no box changes when the
// catalog holds no such movie.
Status LoadMovie(Form_Server& form, const QString& title);

// The grid's current cell changed: loads the movie of the current row and
// enters update mode with its title. When the load fails the editor stays as
// it was, so a later save cannot overwrite a movie the boxes do not show.
Status SelectMovie(Form_Server& form);

} // namespace serverset
} // namespace selvaro
