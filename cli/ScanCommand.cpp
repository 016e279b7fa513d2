// scan: movie files on the share that no movie names, proposed as new
// movies; with --csv written for import-csv, with --add added to the catalog.
#include "cli/Subcommands.h"

#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"
#include "cli/LineField.h"
#include "scan/KnownMovies.h"
#include "check/MoviePaths.h"
#include "scan/MovieScan.h"
#include "catalog/MovieBatch.h"
#include "catalog/NewMovieTexts.h"
#include "scan/ProposalCsv.h"
#include "scan/ScanAddition.h"
#include "files/OwnedFiles.h"

#include <QDate>
#include <QFileInfo>

#include <cerrno>

namespace selvaro::cli {

namespace {

// The option names are shared by addScanOptions, scanUsageProblem and runScanCommand.
const QString SourceOption = QStringLiteral("source");
const QString TypeOption = QStringLiteral("type");
const QString DateOption = QStringLiteral("date");
const QString CsvOption = QStringLiteral("csv");
const QString AddOption = QStringLiteral("add");

void addScanOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(SourceOption, QStringLiteral("扫描这个文件夹，而不是电影文件夹设置（可以给多个）"),
                                        QStringLiteral("文件夹")));
    parser.addOption(QCommandLineOption(TypeOption, QStringLiteral("文件夹和 NFO 都没有给出类型时用的类型"),
                                        QStringLiteral("类型")));
    parser.addOption(QCommandLineOption(DateOption, QStringLiteral("收录日期：today（今天，默认）或 mtime（文件的修改日期）"),
                                        QStringLiteral("today|mtime")));
    parser.addOption(QCommandLineOption(CsvOption, QStringLiteral("把建议写到 CSV 文件（import-csv 能读回），不替换已有的文件"),
                                        QStringLiteral("文件")));
    parser.addOption(QCommandLineOption(AddOption, QStringLiteral("把建议的电影加到目录里（先备份目录）")));
    AddNoBackupOption(parser);
}

// These rules are checked before the run: --date must be today or mtime, --csv and every --source
// need a value, and --csv excludes --add.
QString scanUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(DateOption) && parser.value(DateOption) != QLatin1String("today")
        && parser.value(DateOption) != QLatin1String("mtime"))
        return QStringLiteral("--date 只能是 today 或 mtime");
    if (parser.isSet(CsvOption) && parser.value(CsvOption).isEmpty())
        return QStringLiteral("--csv 后面需要一个文件");
    if (parser.isSet(CsvOption) && parser.isSet(AddOption))
        return QStringLiteral("--csv 和 --add 不能一起用：先写 CSV 改好片名，再用 import-csv 导入");
    for (const QString& source : parser.values(SourceOption)) {
        if (source.isEmpty())
            return QStringLiteral("--source 后面需要一个文件夹");
    }
    return {};
}

QString field(const QString& text)
{
    return LineField(text);
}

// Prints the proposals, then skipped files, then unused NFO notes, each under its own header.
// Empty sections are left out, but the count line is always printed.
void printReport(const Console& console, const ScanReport& report)
{
    console.Line(QStringLiteral("类型\t片名\t电影文件\t图片\t演员\t标题来源"));
    for (const ProposedMovie& movie : report.movies) {
        const MovieRecord& r = movie.record;
        // TitleSourceText is written without LineField, unlike the record fields beside it.
        console.Line(QStringList{field(r.type), field(r.name), field(r.ul), field(r.page), field(r.man),
                                 TitleSourceText(movie.source)}
                         .join(QLatin1Char('\t')));
    }
    if (!report.skipped.empty()) {
        console.Line(QString());
        console.Line(QStringLiteral("跳过的文件\t原因"));
        for (const SkippedFile& skipped : report.skipped)
            console.Line(field(skipped.path) + QLatin1Char('\t') + field(skipped.reason));
    }
    QStringList notes;
    for (const ProposedMovie& movie : report.movies) {
        if (!movie.note.isEmpty())
            notes.append(field(movie.note));
    }
    if (!notes.isEmpty()) {
        console.Line(QString());
        console.Line(QStringLiteral("没有采用的 NFO"));
        for (const QString& note : notes)
            console.Line(note);
    }
    console.Line(QString());
    console.Line(QStringLiteral("新电影 %1 部；影片文件 %2 个，已在目录中 %3 个；跳过 %4 个")
                     .arg(report.movies.size())
                     .arg(report.moviesFiles)
                     .arg(report.alreadyInCatalog)
                     .arg(report.skipped.size()));
}

int runScanCommand(const CommandRun& run)
{
    const Console& console = run.console;
    // The rule of every place that takes a type, before anything is read.
    if (run.options.isSet(TypeOption)) {
        if (Status checked = CheckTypeName(run.options.value(TypeOption)); !checked)
            return console.Fail(checked.failure());
    }
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    const bool add = run.options.isSet(AddOption);
    // Only --add needs a writable folder; a scan that proposes or writes a CSV can run in a
    // read-only folder.
    if (add) {
        if (Status writable = RequireWritableFolder(run); !writable)
            return console.Fail(writable.failure());
    }
    // The path is made absolute before the ownership and existence checks, as in the pictures
    // command.
    const QString csv = run.options.isSet(CsvOption) ? QFileInfo(run.options.value(CsvOption)).absoluteFilePath()
                                                     : QString();
    if (!csv.isEmpty()) {
        if (std::optional<Failure> owned = OwnedTargetFailure(csv, CommandCatalogPath(run), QStringLiteral("CSV 文件")))
            return console.Fail(*owned);
        if (QFileInfo::exists(csv))
            return console.Fail(Failure{EEXIST, QStringLiteral("CSV 文件已存在，没有替换：%1").arg(csv)});
    }

    // The same mount table is given to the catalog read, the scan options and the path locator, so
    // all three resolve shares alike.
    const QString mountTable = QString::fromLatin1(SystemMountTable);
    // Read-only: a scan that only proposes never opens the catalog for writing.
    const Result<ScanCatalog> catalog = ReadScanCatalog(run.folder, mountTable);
    if (!catalog)
        return console.Fail(catalog.failure());

    ScanOptions options;
    options.movieFolder = catalog.value().movieFolder;
    options.pictureFolder = catalog.value().pictureFolder;
    options.sources = run.options.values(SourceOption);
    options.chosenType = run.options.value(TypeOption);
    // Any value other than mtime, including an absent option, dates the proposals by today's date
    // in yyyy-MM-dd form.
    options.dateFromFile = run.options.value(DateOption) == QLatin1String("mtime");
    options.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    options.defaultSynopsis = QString::fromUtf8(DefaultSynopsis);
    options.mountTable = mountTable;
    ScanControl control;
    if (console.ShowsProgress())
        control.progress = [&console](qint64 folders, qint64 files) {
            console.Progress(QStringLiteral("正在扫描（文件夹 %1）").arg(folders), files, 0);
        };
    const ScanReport report = ScanForNewMovies(options, catalog.value().known, control);
    console.EndProgress();
    printReport(console, report);

    // An unreachable place is warned about after the report, because no movies from it appear in
    // the report.
    for (const SkippedFile& place : report.unreachable)
        console.Warn(QStringLiteral("无法访问 %1：%2；没有从这里提出任何电影").arg(place.path, place.reason));

    // The CSV is written even when some places were unreachable; the failure for those comes at
    // the end.
    if (!csv.isEmpty()) {
        if (Status written = WriteProposalCsv(csv, report.movies); !written)
            return console.Fail(written.failure());
        console.Line(QStringLiteral("建议已写到：%1").arg(csv));
    }

    // An --add with no proposals opens nothing and makes no backup.
    if (add && !report.movies.empty()) {
        Result<CatalogConnection> writable = OpenCatalog(run.folder);
        if (!writable)
            return console.Fail(writable.failure());
        if (Status backedUp = BackUpBeforeChange(run); !backedUp)
            return console.Fail(backedUp.failure());
        std::vector<MovieRecord> records;
        for (const ProposedMovie& movie : report.movies)
            records.push_back(movie.record);
        // The locator combines the mount-table resolver with the movie and picture folders that
        // the scan used.
        const PathLocator locator(PathResolver(mountTable), options.movieFolder, options.pictureFolder);
        const Result<ScanAddition> added = AddScannedMovies(writable.value(), records, locator);
        if (!added)
            return console.Fail(added.failure());
        console.Line(ScanAdditionText(added.value()));
    }
    // Unreachable places fail the run with EHOSTUNREACH, naming only the first one. This happens
    // after the report, the CSV and any addition are done.
    if (!report.unreachable.empty()) {
        const SkippedFile& first = report.unreachable.front();
        return console.Fail(Failure{EHOSTUNREACH, QStringLiteral("无法访问 %1：%2").arg(first.path, first.reason)});
    }
    return ExitDone;
}

} // namespace

Subcommand ScanCommand()
{
    return Subcommand{"scan", "扫描电影文件夹，列出目录还没有的电影（--add 加到目录里，先备份）", 0, 0, &addScanOptions,
                      &runScanCommand, &scanUsageProblem};
}

} // namespace selvaro::cli
