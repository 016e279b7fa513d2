/*
 * Connects imports and exports to the Console: progress is reported only where the console shows
 * it, and the import report is printed after the progress line ends.
 */
#include "cli/CommandTransfer.h"

#include <limits>

namespace selvaro::cli {

TransferControl ConsoleTransferControl(const Console& console, const QString& what)
{
    TransferControl control;
    if (console.ShowsProgress())
        control.progress = [&console, what](qint64 done, qint64 total) { console.Progress(what, done, total); };
    return control;
}

void PrintImportReport(const Console& console, const ImportReport& report)
{
    console.EndProgress();
    console.Line(ImportReportText(report, std::numeric_limits<std::size_t>::max()));
}

} // namespace selvaro::cli
