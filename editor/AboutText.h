#pragma once

#include <QString>

namespace selvaro {

// What 帮助 → 关于 Selvaro shows: the version, the catalog folder in use and
// the licences of the libraries and data the program ships with.
QString AboutText(const QString& catalogFolder);

} // namespace selvaro
