#pragma once

#include <QString>

namespace selvaro::cli {

// A text as one field of a tab-separated line of output: a tab, CR, LF, NUL,
// any other control character and the Unicode line and paragraph separators
// each shown as a space, so that every line is one movie (or one file) and
// every tab separates two fields, whatever the catalog holds.
QString LineField(QString text);

} // namespace selvaro::cli
