#pragma once

class QWidget;

namespace selvaro {

class FlexGrid;

// The window's size and place and the list's column widths, kept between
// runs in the user's settings (QSettings, INI format, user scope: Selvaro /
// selvaro), never in the catalog folder's mediaserver.ini. Tests point
// QSettings at a scratch folder with QSettings::setPath.
namespace WindowMemory {

// Puts the window and the list as they were when last closed; false when
// nothing was remembered yet (the window then opens at its laid-out size).
bool Restore(QWidget& window, FlexGrid& list);
void Remember(const QWidget& window, const FlexGrid& list);

} // namespace WindowMemory
} // namespace selvaro
