// rename-type OLD NEW: every movie of one type given another, as 工具 →
// 类型管理… does: a backup first, then one transaction. A type that exists
// already takes the movies in (the two types merge).
#include "cli/Subcommands.h"

#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"
#include "catalog/MovieBatch.h"

#include <algorithm>

namespace selvaro::cli {

namespace {

void addRenameTypeOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("原来的类型，例如 武打"));
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("新的类型，例如 动作（已有的类型会合并）"));
    AddNoBackupOption(parser);
}

int runRenameType(const CommandRun& run)
{
    const Console& console = run.console;
    const QStringList types = run.options.positionalArguments();
    const QString& from = types[0];
    const QString& to = types[1];
    // The names are checked before the catalog is even opened.
    if (Status checked = CheckTypeName(to); !checked)
        return console.Fail(checked.failure());
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    if (Status writable = RequireWritableFolder(run); !writable)
        return console.Fail(writable.failure());
    Result<CatalogConnection> catalog = OpenCatalog(run.folder);
    if (!catalog)
        return console.Fail(catalog.failure());
    const Result<std::vector<TypeCount>> counts = CountTypes(catalog.value());
    if (!counts)
        return console.Fail(counts.failure());
    const auto has = [&](const QString& type) {
        return std::any_of(counts.value().begin(), counts.value().end(),
                           [&](const TypeCount& count) { return count.type == type; });
    };
    // Refused before the backup: nothing to rename is no change.
    if (from == to || !has(from)) {
        const Result<BatchRecord> refused = RenameType(catalog.value(), from, to);
        if (!refused)
            return console.Fail(refused.failure());
    }
    const bool merging = has(to);

    if (Status backedUp = BackUpBeforeChange(run); !backedUp)
        return console.Fail(backedUp.failure());
    const Result<BatchRecord> renamed = RenameType(catalog.value(), from, to);
    if (!renamed)
        return console.Fail(renamed.failure());
    console.Line(QStringLiteral("已把[%1]部电影的类型[%2]改为[%3]%4。")
                     .arg(renamed.value().rows.size())
                     .arg(from, to, merging ? QStringLiteral("（并入已有的类型）") : QString()));
    return ExitDone;
}

} // namespace

Subcommand RenameTypeCommand()
{
    return Subcommand{"rename-type", "把一个类型的所有电影改为另一个类型；新类型已有时两类合并（先备份目录）", 2, 2,
                      &addRenameTypeOptions, &runRenameType, nullptr};
}

} // namespace selvaro::cli
