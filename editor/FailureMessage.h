#pragma once

#include "common/Result.h"
#include "editor/serverset.h"

namespace selvaro {

// How a failure reads in the message box: its number, then its description.
QString FailureMessage(const Failure& failure);

// Names the folder setting that a save could not write, with the path box it
// comes from, tells why, and that the movie was not saved either.
QString UnwrittenSettingMessage(const serverset::UnwrittenSetting& unwritten);

} // namespace selvaro
