// check: the catalog against the shares, as 工具 → 检查目录… checks it; only
// reads. Exit 0 when nothing was found, 2 when something was.
#include "cli/Subcommands.h"

#include "check/CatalogCheck.h"
#include "check/CheckSource.h"
#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"
#include "check/FindingsCsv.h"
#include "files/OwnedFiles.h"
#include "check/MoviePaths.h"
#include "video/VideoReader.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>

namespace selvaro::cli {

namespace {

const QString CsvOption = QStringLiteral("csv");
const QString OverwriteOption = QStringLiteral("overwrite");
const QString MediaOption = QStringLiteral("media");

void addCheckOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(CsvOption, QStringLiteral("把检查结果另外写到 CSV 文件（UTF-8）"),
                                        QStringLiteral("文件")));
    parser.addOption(QCommandLineOption(OverwriteOption, QStringLiteral("CSV 文件已存在时替换它（默认不替换）")));
    parser.addOption(QCommandLineOption(MediaOption, QStringLiteral("也读取每个影片文件，报告无法播放的（没有视频流、没有时长、不完整、不是视频）；较慢")));
}

QString checkUsageProblem(const QCommandLineParser& parser)
{
    if (parser.isSet(CsvOption) && parser.value(CsvOption).isEmpty())
        return QStringLiteral("--csv 后面需要一个文件");
    if (parser.isSet(OverwriteOption) && !parser.isSet(CsvOption))
        return QStringLiteral("--overwrite 只和 --csv 一起用");
    return {};
}

// One field of a report line: a line break or tab inside it would split the
// line, so each shows as a space (the CSV keeps the exact text).
QString reportField(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// Prints each finding as it comes, one tab-separated line under the window's
// column captions, and keeps them for the CSV.
class ReportListener final : public CheckListener
{
public:
    explicit ReportListener(const Console& console) : m_console(console) {}

    void Found(Findings findings) override
    {
        for (Finding& finding : findings) {
            if (m_findings.empty())
                m_console.Line(QStringLiteral("类别\t类型\t标题\t路径\t说明"));
            m_console.Line(QStringList{FindingKindName(finding.kind), reportField(finding.type), reportField(finding.title),
                                       reportField(finding.path), reportField(finding.detail)}
                               .join(QLatin1Char('\t')));
            m_findings.push_back(std::move(finding));
        }
    }

    void Progress(qint64 done, qint64 total) override
    {
        m_console.Progress(QStringLiteral("正在检查路径"), done, total);
    }

    const Findings& findings() const { return m_findings; }
    qint64 mediaFindings = 0;

private:
    const Console& m_console;
    Findings m_findings;
};

// Reads every movie file the path check could reach and reports those that
// cannot be played. A file that is missing or on a share that is not
// mounted was reported by the path check already.
void checkMedia(const Console& console, const CheckInput& input, ReportListener& listener)
{
    const PathResolver resolver;
    VideoReadOptions options;
    options.infoOnly = true;
    options.silenceLimit = CheckOptions{}.timeLimit;
    qint64 files = 0;
    for (const MovieRecord& movie : input.movies)
        ForEachMoviePath(movie, [&files](QStringView, bool picture) { files += picture ? 0 : 1; });
    qint64 done = 0;
    for (std::size_t i = 0; i < input.movies.size(); ++i) {
        const MovieRecord& movie = input.movies[i];
        ForEachMoviePath(movie, [&](QStringView stored, bool picture) {
            if (picture)
                return;
            if (console.ShowsProgress())
                console.Progress(QStringLiteral("正在读取影片文件"), done, files);
            ++done;
            const StoredPathPlace place = resolver.Resolve(stored.trimmed().toString());
            if (place.local.isEmpty() || !QFileInfo(place.local).isFile())
                return;
            const Result<VideoReading> reading = ReadVideo(place.local, options);
            QString detail;
            if (!reading)
                detail = QStringLiteral("错误 %1：%2").arg(reading.failure().number).arg(reading.failure().description);
            else if (const QStringList problems = MediaProblems(reading.value().info); !problems.isEmpty())
                detail = problems.join(QStringLiteral("；")) + QStringLiteral("（") + MediaInfoText(reading.value().info)
                         + QStringLiteral("）");
            if (detail.isEmpty())
                return;
            console.EndProgress();
            ++listener.mediaFindings;
            listener.Found({Finding{FindingKind::Unplayable, qsizetype(i), movie.type, movie.name, stored.toString(), detail}});
        });
    }
    console.EndProgress();
}

int runCheckCommand(const CommandRun& run)
{
    const Console& console = run.console;
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    const QString csv = run.options.isSet(CsvOption) ? QFileInfo(run.options.value(CsvOption)).absoluteFilePath()
                                                     : QString();
    const bool overwrite = run.options.isSet(OverwriteOption);
    // Refused before a long check rather than after it; the write refuses
    // again should the file appear meanwhile.
    if (!csv.isEmpty()) {
        if (std::optional<Failure> owned = OwnedTargetFailure(csv, CommandCatalogPath(run), QStringLiteral("CSV 文件")))
            return console.Fail(*owned);
    }
    if (!csv.isEmpty() && !overwrite && QFileInfo::exists(csv))
        return console.Fail(Failure{EEXIST, QStringLiteral("CSV 文件已存在，没有替换：%1（要替换请加 --overwrite）").arg(csv)});

    const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(run.folder);
    if (!input)
        return console.Fail(input.failure());
    ReportListener listener(console);
    const std::atomic_bool cancel = false;
    const CheckSummary summary = RunCheck(input.value(), CheckOptions{}, listener, cancel);
    console.EndProgress();
    if (run.options.isSet(MediaOption))
        checkMedia(console, *input.value(), listener);
    console.Line(CheckSummaryText(summary, static_cast<qint64>(listener.findings().size())));
    if (run.options.isSet(MediaOption))
        console.Line(QStringLiteral("无法播放的影片文件：%1 个").arg(listener.mediaFindings));

    if (!csv.isEmpty()) {
        if (Status written = WriteFindingsCsv(csv, listener.findings(), overwrite, CommandCatalogPath(run)); !written)
            return console.Fail(written.failure());
        console.Line(QStringLiteral("检查结果已写到：%1").arg(csv));
    }
    return summary.FoundProblems() || listener.mediaFindings > 0 ? ExitProblemsFound : ExitDone;
}

} // namespace

Subcommand CheckCommand()
{
    return Subcommand{"check", "检查目录：缺失或无法访问的文件、重复的电影、多余的文件和格式不对的字段（只读）", 0, 0,
                      &addCheckOptions, &runCheckCommand, &checkUsageProblem};
}

} // namespace selvaro::cli
