// init: a new, empty catalog in the folder, as the window's 新建 makes it;
// never over a tarvio.mdb that is there in any form.
#include "cli/Subcommands.h"

#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"

namespace selvaro::cli {

namespace {

int runInit(const CommandRun& run)
{
    const Console& console = run.console;
    if (Status writable = RequireWritableFolder(run); !writable)
        return console.Fail(writable.failure());
    if (Status made = CreateEmptyCatalog(run); !made)
        return console.Fail(made.failure());
    return ExitDone;
}

} // namespace

Subcommand InitCommand()
{
    return Subcommand{"init", "在目录中新建一个空的电影目录文件 tarvio.mdb（已有目录文件时什么都不做）", 0, 0, nullptr, &runInit,
                      nullptr};
}

} // namespace selvaro::cli
