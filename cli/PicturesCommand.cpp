// pictures: gives every movie without a picture one taken from its video,
// saved in the picture folder; the catalog is backed up first and changed
// in one transaction. --dry-run only reports what it would do.
#include "cli/Subcommands.h"

#include "check/CheckSource.h"
#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"
#include "csv/CsvWriter.h"
#include "files/DurableFile.h"
#include "files/OwnedFiles.h"
#include "paths/PickedPath.h"
#include "scan/MovieScan.h"
#include "video/MoviePictures.h"
#include "video/PictureFile.h"
#include "video/PictureName.h"
#include "video/VideoReader.h"

#include <QFileInfo>

#include <cerrno>

namespace selvaro::cli {

namespace {

// The option names are shared by addPicturesOptions, picturesUsageProblem and runPicturesCommand.
const QString MissingOption = QStringLiteral("missing");
const QString DryRunOption = QStringLiteral("dry-run");
const QString CsvOption = QStringLiteral("csv");

void addPicturesOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(MissingOption, QStringLiteral("图片文件已不存在的电影也重新截图")));
    parser.addOption(QCommandLineOption(DryRunOption, QStringLiteral("只读取影片并报告，不写图片、不改目录")));
    parser.addOption(QCommandLineOption(CsvOption, QStringLiteral("把每部电影的结果写到 CSV 文件（UTF-8），不替换已有的文件"),
                                        QStringLiteral("文件")));
    AddNoBackupOption(parser);
}

// Only an empty --csv value is refused here; whether the file already exists is checked in
// runPicturesCommand.
QString picturesUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(CsvOption) && parser.value(CsvOption).isEmpty())
        return QStringLiteral("--csv 后面需要一个文件");
    return {};
}

// Only tab, LF and CR become spaces, which keeps each console row to one line with the expected
// number of tab-separated columns.
QString field(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// One movie's result, for the report and the CSV.
struct Outcome
{
    qint64 rowid = 0;
    QString title;
    QString movieFile;
    // page is left empty when no picture was written, including every dry run.
    QString page;   // the new picture as stored; empty when none was made
    QString result; // what happened, for the operator
    // media is filled only after the video was read successfully.
    QString media;  // what the file holds
};

// The whole CSV is built in memory with rows numbered from 1 and is then written once. A failing
// header or row returns before any file is touched, and mustNotExist keeps an existing file from
// being replaced.
Status writeReport(const QString& path, const std::vector<Outcome>& outcomes, const QString& catalogPath)
{
    CsvWriter writer(CsvEncoding::Utf8);
    Status header = writer.writeHeader({QStringLiteral("行号"), QStringLiteral("片名"), QStringLiteral("影片文件"),
                                        QStringLiteral("图片"), QStringLiteral("结果"), QStringLiteral("影片信息")});
    if (!header)
        return header;
    qint64 number = 0;
    for (const Outcome& o : outcomes) {
        Status written = writer.write(++number, {QString::number(o.rowid), o.title, o.movieFile, o.page, o.result, o.media});
        if (!written)
            return written;
    }
    DurableWriteOptions options;
    options.fileKind = QStringLiteral("CSV 文件");
    options.mustNotExist = true;
    options.guardedCatalog = catalogPath;
    return WriteFileDurably(path, writer.take(), options);
}

// Holds the local path and the JPEG digest of a picture this run wrote, so that removal can be
// limited to pictures this run wrote.
struct Written
{
    QString localPath;
    QByteArray digest;
};

// A failed removal is only warned about, and the remaining pictures are still tried.
void removeWritten(const Console& console, const std::vector<Written>& written)
{
    for (const Written& w : written) {
        if (Status removed = RemoveWrittenPicture(w.localPath, w.digest); !removed)
            console.Warn(removed.failure().description);
    }
}

// The flow is: checks, loading the catalog input, finding targets, an optional open and backup,
// capturing one picture per target, one catalog update, a summary, and an optional CSV.
int runPicturesCommand(const CommandRun& run)
{
    const Console& console = run.console;
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    const bool dryRun = run.options.isSet(DryRunOption);
    if (!dryRun) {
        if (Status writable = RequireWritableFolder(run); !writable)
            return console.Fail(writable.failure());
    }
    // The path is made absolute so that the ownership check, the existence check and the final
    // write all name the same file.
    const QString csv = run.options.isSet(CsvOption) ? QFileInfo(run.options.value(CsvOption)).absoluteFilePath()
                                                     : QString();
    if (!csv.isEmpty()) {
        if (std::optional<Failure> owned = OwnedTargetFailure(csv, CommandCatalogPath(run), QStringLiteral("CSV 文件")))
            return console.Fail(*owned);
        if (QFileInfo::exists(csv))
            return console.Fail(Failure{EEXIST, QStringLiteral("CSV 文件已存在，没有替换：%1").arg(csv)});
    }

    const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(run.folder);
    if (!input)
        return console.Fail(input.failure());
    const CheckInput& catalog = *input.value();
    const PathResolver resolver;
    const std::vector<PictureTarget> targets =
        MoviesWithoutPicture(catalog.movies, catalog.rowids, resolver, run.options.isSet(MissingOption));
    // The picture folder is resolved before the empty-target check, so an unusable folder fails
    // even when no movie needs a picture.
    const Result<QString> folder = LocalPictureFolder(catalog.pictureFolder, resolver);
    if (!folder)
        return console.Fail(folder.failure());
    if (targets.empty()) {
        console.Line(QStringLiteral("每部电影都有图片，没有要截图的"));
        return ExitDone;
    }

    // writable starts as a failure and is opened only for real runs; its value is used only under
    // !dryRun.
    Result<CatalogConnection> writable = Failure{};
    if (!dryRun) {
        writable = OpenCatalog(run.folder);
        if (!writable)
            return console.Fail(writable.failure());
        // The backup is taken after the open but before any picture file is written.
        if (Status backedUp = BackUpBeforeChange(run); !backedUp)
            return console.Fail(backedUp.failure());
    }

    VideoReadOptions options;
    // A movie on a share that stopped answering is given up as the scan gives up a folder.
    options.silenceLimit = ScanOptions{}.timeLimit;
    std::vector<Outcome> outcomes;
    std::vector<PageChange> changes;
    std::vector<Written> written;
    console.Line(QStringLiteral("行号\t片名\t图片\t结果\t影片信息"));
    qint64 done = 0;
    for (const PictureTarget& target : targets) {
        // Progress is shown before done is incremented, so 10 targets report 0/10 through 9/10.
        if (console.ShowsProgress())
            console.Progress(QStringLiteral("正在截图"), done, qint64(targets.size()));
        ++done;
        Outcome outcome{target.rowid, target.title, target.movieFile, {}, {}, {}};
        // A target with a problem is recorded as unreachable without any attempt to read its
        // video, and the loop goes on.
        if (!target.problem.isEmpty()) {
            outcome.result = QStringLiteral("无法访问影片文件：") + target.problem;
        } else {
            const Result<VideoReading> reading = TakeMoviePicture(target.movieLocal, options);
            if (!reading) {
                outcome.result = QStringLiteral("没有截图（错误 %1）：%2")
                                     .arg(reading.failure().number)
                                     .arg(reading.failure().description);
            } else {
                outcome.media = MediaInfoText(reading.value().info);
                const Result<QByteArray> jpeg = JpegBytes(reading.value().picture);
                if (!jpeg) {
                    outcome.result = jpeg.failure().description;
                } else if (dryRun) {
                    outcome.result = QStringLiteral("可以截图（%1×%2）")
                                         .arg(reading.value().picture.width())
                                         .arg(reading.value().picture.height());
                } else {
                    const Result<NewPicture> picture =
                        WriteNewPicture(folder.value(), PictureBaseName(target.title), jpeg.value());
                    // A picture that cannot be written aborts the run. Pictures written so far are
                    // removed, and the catalog is still unchanged because SetMoviePages has not
                    // run yet.
                    if (!picture) {
                        console.EndProgress();
                        removeWritten(console, written);
                        return console.Fail(picture.failure());
                    }
                    written.push_back({picture.value().localPath, PictureDigest(jpeg.value())});
                    // The stored page joins the catalog's trimmed picture-folder text with the new
                    // file name, not the local path the file was written to.
                    outcome.page = PickedFilePath(catalog.pictureFolder.trimmed(), picture.value().fileName);
                    outcome.result = QStringLiteral("已截图");
                    // Each change keeps the old page next to the new one. Changes and written are
                    // pushed together, so index i names the same movie in both.
                    changes.push_back({target.rowid, target.page, outcome.page});
                }
            }
        }
        console.Line(QStringList{QString::number(outcome.rowid), field(outcome.title), field(outcome.page),
                                 field(outcome.result), field(outcome.media)}
                         .join(QLatin1Char('\t')));
        outcomes.push_back(std::move(outcome));
    }
    console.EndProgress();

    qsizetype made = 0;
    if (!dryRun && !changes.empty()) {
        // All page changes go to the catalog in one call; if it fails, every picture written by
        // this run is removed.
        const Result<PageChanges> set = SetMoviePages(writable.value(), changes);
        if (!set) {
            removeWritten(console, written);
            return console.Fail(set.failure());
        }
        made = qsizetype(set.value().made.size());
        // For each row that SetMoviePages leaves alone, the picture at the matching index of
        // written is removed. This relies on changes and written being in the same order.
        for (const PageChange& left : set.value().leftAlone) {
            for (std::size_t i = 0; i < changes.size(); ++i) {
                if (changes[i].rowid == left.rowid)
                    removeWritten(console, {written[i]});
            }
            console.Warn(QStringLiteral("第 %1 行的电影在截图期间被别的程序改过或删除，没有给它图片").arg(left.rowid));
        }
    }
    console.Line(QString());
    console.Line(dryRun ? QStringLiteral("缺图片的电影 %1 部；没有写任何文件").arg(targets.size())
                        : QStringLiteral("缺图片的电影 %1 部，截图 %2 部").arg(targets.size()).arg(made));
    if (!csv.isEmpty()) {
        if (Status report = writeReport(csv, outcomes, CommandCatalogPath(run)); !report)
            return console.Fail(report.failure());
        console.Line(QStringLiteral("结果已写到：%1").arg(csv));
    }
    // A real run that made fewer pictures than it had targets reports problems. For example, 5
    // targets and 3 made return ExitProblemsFound. A dry run always returns ExitDone.
    if (!dryRun && made < qsizetype(targets.size()))
        return ExitProblemsFound;
    return ExitDone;
}

} // namespace

Subcommand PicturesCommand()
{
    return Subcommand{"pictures", "给没有图片的电影从影片中截一张图（先备份目录；--dry-run 只报告）", 0, 0,
                      &addPicturesOptions, &runPicturesCommand, &picturesUsageProblem};
}

} // namespace selvaro::cli
