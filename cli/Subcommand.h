#pragma once

#include "cli/Console.h"
#include "catalogfolder/FolderCheck.h"

#include <QCommandLineParser>
#include <QString>

namespace selvaro::cli {

// What a subcommand gets when it runs: its parsed command line, the catalog
// folder (chosen by --folder or the window's rule, checked to exist and to
// be readable) and the console to print to.
struct CommandRun
{
    const QCommandLineParser& options;
    QString folder;
    FolderState folderState;
    const Console& console;
    // Prints `problem` and the subcommand's usage; returns ExitUsage.
    int (*usageError)(const CommandRun& run, const QString& problem);
    QString helpText;
};

// One subcommand of selvaro-catalog. --folder and --help are added for every
// subcommand; addOptions adds the subcommand's own options and positional
// arguments (may be null). A command line with fewer than minArguments or
// more than maxArguments positional arguments is refused (64) before the
// folder is looked at.
struct Subcommand
{
    const char* name;    // as typed: "info"
    const char* summary; // one line for the overview, UTF-8
    int minArguments;
    int maxArguments;
    void (*addOptions)(QCommandLineParser& parser);
    int (*run)(const CommandRun& run); // returns the exit status (ExitCodes.h)
    // What is wrong with the parsed command line beyond the count of
    // arguments (options that exclude each other...), empty when nothing;
    // refused (64) before the folder is looked at. May be null.
    QString (*usageProblem)(const QCommandLineParser& parser);
};

} // namespace selvaro::cli
