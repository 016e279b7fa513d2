#pragma once

#include "Result.h"
#include "serverset.h"

#include <vector>

namespace selvaro {

// How a failure reads in the message box: its number, then its description.
QString FailureMessage(const Failure& failure);

// Names each folder setting that a save could not write, with the path box it
// comes from, and tells why.
QString UnwrittenSettingsMessage(const std::vector<serverset::UnwrittenSetting>& unwritten);

} // namespace selvaro
