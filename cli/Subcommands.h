#pragma once

#include "cli/Subcommand.h"

#include <vector>

namespace selvaro::cli {

// Each subcommand, defined in its own file (InfoCommand.cpp: InfoCommand()).
Subcommand InfoCommand();
Subcommand InitCommand();
Subcommand ListCommand();
Subcommand BackupCommand();
Subcommand RestoreCommand();
Subcommand MovePathsCommand();
Subcommand RenameTypeCommand();
Subcommand CheckCommand();
Subcommand ScanCommand();
Subcommand PicturesCommand();
Subcommand ImportAccessCommand();
Subcommand ImportCsvCommand();
Subcommand ExportCsvCommand();

// Every subcommand, in the order the overview lists them.
const std::vector<Subcommand>& Subcommands();

} // namespace selvaro::cli
