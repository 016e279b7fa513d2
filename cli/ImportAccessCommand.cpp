// import-access FILE: the rows of an Access file's table appended to the
// catalog in one transaction, as 文件 → 导入 Access 目录… does; the folder's
// own tarvio.mdb in Access format is converted as the window offers to.
#include "cli/Subcommands.h"

#include "transfer/AccessImport.h"
#include "catalogfolder/CatalogFolder.h"
#include "cli/CommandCatalog.h"
#include "cli/CommandTransfer.h"
#include "cli/ExitCodes.h"

#include <QFileInfo>

namespace selvaro::cli {

namespace {

const QString EncodingOption = QStringLiteral("encoding");
const QString TableOption = QStringLiteral("table");

void AddImportAccessOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Access 文件（.mdb、.accdb）；是目录中的 tarvio.mdb 本身时把它转换为 SQLite 格式"));
    parser.addOption(QCommandLineOption(
        EncodingOption, QStringLiteral("Access 97 文件中文字的代码页：gb18030（默认）、big5 或 header（文件头写的代码页）"),
        QStringLiteral("代码页")));
    parser.addOption(QCommandLineOption(TableOption, QStringLiteral("要导入的表（默认：mov）"), QStringLiteral("表")));
    AddNoBackupOption(parser);
}

// Case and surrounding spaces are ignored, and gbk is taken as another name for gb18030. An
// unknown name gives nullopt, which the usage check turns into a usage error.
std::optional<Jet3CodePage> CodePageNamed(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("gb18030") || key == QLatin1String("gbk"))
        return Jet3CodePage::Gb18030;
    if (key == QLatin1String("big5"))
        return Jet3CodePage::Big5;
    if (key == QLatin1String("header"))
        return Jet3CodePage::Header;
    return std::nullopt;
}

// Runs before the folder is resolved. A --table of only spaces is refused because the value is
// trimmed before use and would be empty.
QString ImportAccessUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(EncodingOption) && !CodePageNamed(parser.value(EncodingOption)))
        return QStringLiteral("不认识的代码页 “%1”（可用：gb18030、big5、header）").arg(parser.value(EncodingOption));
    if (parser.isSet(TableOption) && parser.value(TableOption).trimmed().isEmpty())
        return QStringLiteral("--table 后面需要一个表名");
    return {};
}

int RunImportAccess(const CommandRun& run)
{
    const Console& console = run.console;
    const QString file = QFileInfo(run.options.positionalArguments().first()).absoluteFilePath();
    AccessReadOptions options;
    if (run.options.isSet(EncodingOption))
        options.codePage = *CodePageNamed(run.options.value(EncodingOption));
    if (run.options.isSet(TableOption))
        options.table = run.options.value(TableOption).trimmed();

    const Result<FileKind> kind = ClassifyFile(file);
    if (!kind)
        return console.Fail(kind.failure());
    // Any file that is neither a readable Access file nor an encrypted one is refused here; an
    // encrypted Access file is not refused at this step.
    if (!isReadableAccess(kind.value()) && kind.value() != FileKind::EncryptedAccess)
        return console.Fail(NotAccessFileFailure(file));
    // Checked before the conversion and before the import, since both write into the folder.
    if (Status writable = RequireWritableFolder(run); !writable)
        return console.Fail(writable.failure());

    // When FILE is the folder's own catalog (by SameFile, so links and other spellings count),
    // that catalog is converted instead of being appended to itself, and the original is kept
    // under the path printed.
    if (run.folderState.hasCatalog && SameFile(file, CatalogFileIn(run.folder))) {
        const Result<ConversionReport> converted =
            ConvertAccessCatalog(run.folder, options, ConsoleTransferControl(console, QStringLiteral("正在转换")));
        if (!converted)
            return console.Fail(converted.failure());
        PrintImportReport(console, converted.value().rows);
        console.Line(QStringLiteral("已把目录文件转换为 SQLite 格式；原来的 Access 文件保存为：%1")
                         .arg(converted.value().keptOriginal));
        return ExitDone;
    }

    // An existing catalog must already be in SQLite format. A folder without one gets a new
    // catalog below instead.
    if (run.folderState.hasCatalog) {
        if (Status ready = RequireSqliteCatalog(run); !ready)
            return console.Fail(ready.failure());
    }
    // A file without the table adds nothing: no backup for it.
    if (Status readable = CheckAccessSource(file, options); !readable)
        return console.Fail(readable.failure());
    // A catalog is made only where the folder has none, and it is refused where backups of a
    // deleted catalog exist; otherwise Open returns the folder's own catalog.
    CatalogMadeForImport newCatalog(run);
    if (!newCatalog.status())
        return console.Fail(newCatalog.status().failure());
    Result<CatalogConnection> catalog = newCatalog.Open();
    if (!catalog)
        return console.Fail(catalog.failure());
    // A catalog made just now holds nothing to back up.
    if (!newCatalog.made()) {
        if (Status backedUp = BackUpBeforeChange(run); !backedUp)
            return console.Fail(backedUp.failure());
    }
    // The rows are appended in one transaction; on failure, a catalog being made has not been
    // moved into place.
    const Result<ImportReport> report =
        ImportAccess(catalog.value(), file, options, ConsoleTransferControl(console, QStringLiteral("正在导入")));
    if (!report)
        return console.Fail(report.failure());
    // Assigning a Failure destroys the connection the Result held, while the variable stays in
    // scope.
    catalog = Failure{0, {}}; // closed, its journal gone, before a new catalog moves into place
    if (Status kept = newCatalog.Keep(); !kept)
        return console.Fail(kept.failure());
    // The report is printed only after Keep succeeded, so a printed report means the rows are in
    // the folder's catalog.
    PrintImportReport(console, report.value());
    return ExitDone;
}

} // namespace

Subcommand ImportAccessCommand()
{
    // Exactly one positional argument, FILE, is required and allowed.
    return Subcommand{"import-access", "把 Access 文件中的电影加到目录里（先备份目录）；目录文件本身是 Access 格式时转换它",
                      1, 1, &AddImportAccessOptions, &RunImportAccess, &ImportAccessUsageProblem};
}

} // namespace selvaro::cli
