#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace selvaro {

// The window program's command line: selvaro [FOLDER].
struct ProgramOptions
{
    QString folder; // empty: the start-up rule decides
    // Set when the program ends at once with this status: --help and
    // --version (0, text on standard output), a wrong command line (64, the
    // problem and the usage on standard error).
    std::optional<int> exitStatus;
    QString output;
    QString errors;
};

// Parses the arguments (the program's name first). Needs no application
// object and no display, so it runs before either exists.
ProgramOptions ParseProgramOptions(const QStringList& arguments, const QString& version);

} // namespace selvaro
