// import-csv FILE: the rows of a CSV file appended to the catalog in one
// transaction, as 文件 → 导入 CSV… does.
#include "cli/Subcommands.h"

#include "catalog/CatalogRows.h"
#include "cli/CommandCatalog.h"
#include "cli/CommandTransfer.h"
#include "transfer/CsvImport.h"
#include "cli/ExitCodes.h"

#include <QFileInfo>

namespace selvaro::cli {

namespace {

const QString EncodingOption = QStringLiteral("encoding");
const QString SkipBadRowsOption = QStringLiteral("skip-bad-rows");
const QString AddColumnsOption = QStringLiteral("add-columns");

void AddImportCsvOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("CSV 文件；表头用英文列名（type,ul,name,man,page,date,note）或窗口中的中文名称"));
    parser.addOption(QCommandLineOption(
        EncodingOption, QStringLiteral("文件的编码：utf-8、gbk 或 gb18030（默认：有 BOM 或全是有效的 UTF-8 时为 UTF-8，否则 GB18030）"),
        QStringLiteral("编码")));
    parser.addOption(QCommandLineOption(SkipBadRowsOption,
                                        QStringLiteral("跳过字段数与表头不符的行，导入其余的行（默认：有这样的行就什么都不导入）")));
    parser.addOption(QCommandLineOption(AddColumnsOption,
                                        QStringLiteral("表头中既不是目录七列、目录中也没有的列作为新列加到目录里（默认：有这样的列就什么都不导入）")));
    AddNoBackupOption(parser);
}

// Only a named --encoding is checked here; detection, when no name is given, happens at run time
// against the file.
QString ImportCsvUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(EncodingOption)) {
        if (const Result<CsvEncoding> encoding = csvEncodingFromName(parser.value(EncodingOption)); !encoding)
            return encoding.failure().description;
    }
    return {};
}

int RunImportCsv(const CommandRun& run)
{
    const Console& console = run.console;
    const QString file = QFileInfo(run.options.positionalArguments().first()).absoluteFilePath();
    // Without a catalog the import makes one, so only an existing catalog must already be in
    // SQLite format.
    if (run.folderState.hasCatalog) {
        if (Status ready = RequireSqliteCatalog(run); !ready)
            return console.Fail(ready.failure());
    }
    if (Status writable = RequireWritableFolder(run); !writable)
        return console.Fail(writable.failure());

    CsvImportOptions options;
    options.skipBadRows = run.options.isSet(SkipBadRowsOption);
    options.addColumns = run.options.isSet(AddColumnsOption);
    // Without --encoding the file's bytes decide; per the option's help, a BOM or all-valid UTF-8
    // gives UTF-8, and anything else gives GB18030.
    const Result<CsvEncoding> encoding = run.options.isSet(EncodingOption)
                                             ? csvEncodingFromName(run.options.value(EncodingOption))
                                             : DetectCsvEncoding(file);
    if (!encoding)
        return console.Fail(encoding.failure());
    options.encoding = encoding.value();
    // The encoding is printed first, so one that was detected wrongly can be seen and given with
    // --encoding.
    console.Line(QStringLiteral("编码：%1").arg(csvEncodingName(options.encoding)));
    // A file without a usable header adds nothing: no backup for it, and
    // the catalog is only read to find that out.
    QStringList existing;
    // The existing columns are read over a reading connection that is destroyed at the end of this
    // block, before the connection for the import is opened.
    if (run.folderState.hasCatalog) {
        const Result<CatalogConnection> reading = OpenCatalogForReading(run.folder);
        if (!reading)
            return console.Fail(reading.failure());
        const Result<QStringList> columns = CatalogColumns(reading.value());
        if (!columns)
            return console.Fail(columns.failure());
        // With no catalog, existing stays empty, so no catalog column beyond those the check
        // itself knows counts as present.
        existing = columns.value();
    }
    // The result is the header's columns that are new to the catalog. A failure here means the
    // file adds nothing, so no backup has been taken.
    const Result<QStringList> added = CheckCsvSource(existing, file, options);
    if (!added)
        return console.Fail(added.failure());
    // New columns stop the import unless --add-columns was given; the failure names them and the
    // option.
    if (!added.value().isEmpty() && !options.addColumns) {
        Failure failure = NewCsvColumnsFailure(added.value());
        failure.description += QStringLiteral("；确实要把它们作为新列加到目录中，请加 --add-columns");
        return console.Fail(failure);
    }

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
        // A failed backup stops the import unless --no-backup says to go on without one.
        if (Status backedUp = BackUpBeforeChange(run); !backedUp)
            return console.Fail(backedUp.failure());
    }
    const Result<ImportReport> report =
        ImportCsv(catalog.value(), file, options, ConsoleTransferControl(console, QStringLiteral("正在导入")));
    if (!report) {
        Failure failure = report.failure();
        // Rows whose field count differs from the header fail the whole import with
        // BadCsvRowsNumber; the hint is added only when --skip-bad-rows was not already given.
        if (failure.number == BadCsvRowsNumber && !options.skipBadRows)
            failure.description += QStringLiteral("；要跳过这些行、导入其余的行，请加 --skip-bad-rows");
        return console.Fail(failure);
    }
    // Assigning a Failure destroys the import connection while the variable stays in scope.
    catalog = Failure{0, {}}; // closed, its journal gone, before a new catalog moves into place
    if (Status kept = newCatalog.Keep(); !kept)
        return console.Fail(kept.failure());
    // Printed only after Keep succeeded, so a printed report means the rows are in the folder's
    // catalog.
    PrintImportReport(console, report.value());
    return ExitDone;
}

} // namespace

Subcommand ImportCsvCommand()
{
    // Exactly one positional argument, FILE, is required and allowed; a bad --encoding is caught
    // by ImportCsvUsageProblem before the folder is resolved.
    return Subcommand{"import-csv", "把 CSV 文件中的电影加到目录里（先备份目录）", 1, 1, &AddImportCsvOptions,
                      &RunImportCsv, &ImportCsvUsageProblem};
}

} // namespace selvaro::cli
