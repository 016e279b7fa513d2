#pragma once

#include "cli/Console.h"
#include "transfer/TransferControl.h"

namespace selvaro::cli {

// Progress of an import or export on the console (only when standard error
// is a terminal); the tool's imports end with the process, so no cancel flag.
TransferControl ConsoleTransferControl(const Console& console, const QString& what);

// Rows read, added and refused, then every refused row and why.
void PrintImportReport(const Console& console, const ImportReport& report);

} // namespace selvaro::cli
