#pragma once

#include "catalog/CatalogStore.h"

#include <vector>

namespace selvaro {

// One field of a movie to store: its column, as an index into MovieColumns
// (the order of MovieRecord), and the text.
struct MovieText
{
    int column = 0;
    QString text;
};

// The failure's number when a column's type would change a text: SQLite's
// "data type mismatch".
inline constexpr int TextChangedByColumnType = 20;

// Stores only `texts` in the movie with this row id, in one transaction;
// every other column keeps its stored value exactly (NULL, BLOB, bytes that
// are no UTF-8). Each text must read back as it was given: where the
// catalog's declared column type would store it as something else ("007" in
// a NUMERIC column becomes 7), nothing is written and the failure names the
// column and the text. With no texts the row is only looked for: NotFound
// when it is gone.
Result<WriteOutcome> ChangeMovieTexts(CatalogConnection& catalog, qint64 rowid, const std::vector<MovieText>& texts);

// Reads row `row` back, inside the caller's transaction, and compares each of
// `texts` with what the row now holds: Done when every text reads back
// exactly, NoRowChanged when the row is gone (a trigger removed it), and the
// failure TextChangedByColumnType, naming the column and the text, where the
// column's type (or a trigger) stored something else. The caller then rolls
// back.
Result<WriteOutcome> CheckStoredTexts(const CatalogConnection& catalog, qint64 row, const std::vector<MovieText>& texts);

} // namespace selvaro
