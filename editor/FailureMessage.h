#pragma once

#include "Result.h"

namespace selvaro {

// How a failure reads in the message box: its number, then its description.
QString FailureMessage(const Failure& failure);

} // namespace selvaro
