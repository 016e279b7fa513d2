// export-csv FILE: every movie in table order to a CSV file, as 文件 → 导出
// CSV… does; an existing file is replaced only with --overwrite.
#include "cli/Subcommands.h"

#include "cli/CommandCatalog.h"
#include "cli/CommandTransfer.h"
#include "transfer/CsvExport.h"
#include "cli/ExitCodes.h"

#include <QFileInfo>

namespace selvaro::cli {

namespace {

const QString EncodingOption = QStringLiteral("encoding");
const QString OverwriteOption = QStringLiteral("overwrite");

void addExportCsvOptions(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("要写的 CSV 文件"));
    parser.addOption(QCommandLineOption(
        EncodingOption, QStringLiteral("utf-8（默认，带 BOM，中文 Windows 的电子表格能正确打开）或 gbk"), QStringLiteral("编码")));
    parser.addOption(QCommandLineOption(OverwriteOption, QStringLiteral("文件已存在时替换它（默认不替换）")));
}

Result<CsvEncoding> exportEncoding(const QCommandLineParser& parser)
{
    if (!parser.isSet(EncodingOption))
        return CsvEncoding::Utf8;
    const Result<CsvEncoding> encoding = csvEncodingFromName(parser.value(EncodingOption));
    // csvEncodingFromName also accepts GB18030, which imports use; export refuses it, so only
    // UTF-8 and GBK ever reach ExportCsv.
    if (encoding && encoding.value() == CsvEncoding::Gb18030)
        return Failure{EINVAL, QStringLiteral("导出只能用 UTF-8 或 GBK")};
    return encoding;
}

// RunCommandLine calls this before resolving the folder, so a bad --encoding ends with exit status
// 64 rather than an ordinary failure.
QString exportCsvUsageProblem(const QCommandLineParser& parser)
{
    const Result<CsvEncoding> encoding = exportEncoding(parser);
    return encoding ? QString() : encoding.failure().description;
}

int runExportCsv(const CommandRun& run)
{
    const Console& console = run.console;
    // Export only reads, but an Access-format catalog or a folder without a catalog is refused
    // before any file is written.
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    CsvExportOptions options;
    // value() cannot fail here, because the usage check has already refused every name that
    // exportEncoding fails on.
    options.encoding = exportEncoding(run.options).value();
    options.replaceExisting = run.options.isSet(OverwriteOption);
    // Made absolute so the path printed at the end names the file whatever the current directory
    // is.
    const QString file = QFileInfo(run.options.positionalArguments().first()).absoluteFilePath();

    const Result<CatalogConnection> catalog = OpenCatalogForReading(run.folder);
    if (!catalog)
        return console.Fail(catalog.failure());
    const Result<qint64> written =
        ExportCsv(catalog.value(), file, options, ConsoleTransferControl(console, QStringLiteral("正在导出")));
    if (!written) {
        Failure failure = written.failure();
        // An existing file comes back as EEXIST when --overwrite was not given, and the hint names
        // that option.
        if (failure.number == EEXIST && !options.replaceExisting)
            failure.description += QStringLiteral("（要替换它请加 --overwrite）");
        return console.Fail(failure);
    }
    // Ends the progress line so the summary starts on a line of its own.
    console.EndProgress();
    console.Line(QStringLiteral("已导出 %1 部电影到：%2（%3）").arg(written.value()).arg(file, csvEncodingName(options.encoding)));
    return ExitDone;
}

} // namespace

Subcommand ExportCsvCommand()
{
    return Subcommand{"export-csv", "把目录中的所有电影导出为 CSV 文件（UTF-8 或 GBK）", 1, 1, &addExportCsvOptions,
                      &runExportCsv, &exportCsvUsageProblem};
}

} // namespace selvaro::cli
