#pragma once

#include <QStringList>

namespace selvaro::cli {

// Runs `selvaro-catalog <command> [options]` as given in `arguments` (the
// program's name first) and returns the exit status.
int RunCommandLine(const QStringList& arguments);

} // namespace selvaro::cli
