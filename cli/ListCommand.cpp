// list: the movies as the window lists them, one tab-separated line each
// (row id, type, title, date), read without changing anything.
#include "Subcommands.h"

#include "CommandCatalog.h"
#include "ExitCodes.h"

namespace selvaro::cli {

namespace {

const QString LimitOption = QStringLiteral("limit");

void addListOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(LimitOption, QStringLiteral("最多列出这么多部（默认：全部）"), QStringLiteral("数量")));
}

QString listUsageProblem(const QCommandLineParser& parser)
{
    if (!parser.isSet(LimitOption))
        return {};
    bool number = false;
    const qlonglong limit = parser.value(LimitOption).toLongLong(&number);
    if (!number || limit < 0)
        return QStringLiteral("--limit 后面需要一个不小于 0 的整数：%1").arg(parser.value(LimitOption));
    return {};
}

int runList(const CommandRun& run)
{
    const Console& console = run.console;
    if (Status ready = RequireSqliteCatalog(run); !ready)
        return console.Fail(ready.failure());
    const Result<CatalogConnection> catalog = OpenCatalogForReading(run.folder);
    if (!catalog)
        return console.Fail(catalog.failure());
    const Result<std::vector<MovieSummary>> movies = ListMovies(catalog.value());
    if (!movies)
        return console.Fail(movies.failure());
    const qsizetype shown = run.options.isSet(LimitOption)
                                ? std::min<qsizetype>(run.options.value(LimitOption).toLongLong(), movies.value().size())
                                : qsizetype(movies.value().size());
    for (qsizetype i = 0; i < shown; ++i) {
        const MovieSummary& movie = movies.value()[std::size_t(i)];
        console.Line(QStringLiteral("%1\t%2\t%3\t%4").arg(movie.rowid).arg(movie.type, movie.name, movie.date));
    }
    return ExitDone;
}

} // namespace

Subcommand ListCommand()
{
    return Subcommand{"list", "按窗口中的顺序列出电影：编号、类型、片名、日期，每部一行，用制表符分隔", 0, 0, &addListOptions,
                      &runList, &listUsageProblem};
}

} // namespace selvaro::cli
