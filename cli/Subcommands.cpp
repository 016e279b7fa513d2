#include "cli/Subcommands.h"

namespace selvaro::cli {

const std::vector<Subcommand>& Subcommands()
{
    // A new subcommand: its own file defining XxxCommand(), a declaration in
    // Subcommands.h, one line here, and the file in CMakeLists.txt.
    static const std::vector<Subcommand> all{
        InfoCommand(),
        InitCommand(),
        ListCommand(),
        BackupCommand(),
        RestoreCommand(),
        MovePathsCommand(),
        RenameTypeCommand(),
        CheckCommand(),
        ScanCommand(),
        PicturesCommand(),
        ImportAccessCommand(),
        ImportCsvCommand(),
        ExportCsvCommand(),
    };
    return all;
}

} // namespace selvaro::cli
