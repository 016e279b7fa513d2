#pragma once

#include <QFont>

namespace selvaro {

// "宋体" at `pointSize` where the machine has it; otherwise the installed
// Simplified Chinese font closest to it, so Chinese text never shows as boxes.
// 宋体 gives Latin letters and spaces half the width of a Chinese character,
// and the grid's header texts rely on that for the columns' widths, so a
// font with the same proportions is preferred.
QFont SongtiFont(int pointSize);

} // namespace selvaro
