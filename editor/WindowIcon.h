#pragma once

#include <QIcon>

namespace selvaro {

// The window's icon: a strip of film with a play mark, at 32 and 16 pixels.
QIcon WindowIcon();

} // namespace selvaro
