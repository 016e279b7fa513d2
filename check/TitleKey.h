#pragma once

#include <QString>

namespace selvaro {

// A title with its spaces removed, full-width forms turned into their usual
// (half-width ASCII, full-width katakana) forms and ASCII letters in lower
// case: two titles with one key differ only in ways an operator does not see
// or does not mean. Other letters keep their case.
QString LooseTitleKey(const QString& title);

} // namespace selvaro
