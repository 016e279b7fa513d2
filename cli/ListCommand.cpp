// list: the movies as the window lists them, one tab-separated line each
// (row id, type, title, date), read without changing anything; a stored tab
// or line break never splits a movie's line.
#include "cli/Subcommands.h"

#include "cli/CommandCatalog.h"
#include "cli/ExitCodes.h"
#include "cli/LineField.h"
#include "catalog/MovieListing.h"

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
    // The window's own compact listing: each line is made as it is written.
    const Result<std::shared_ptr<const MovieListing>> listed = ReadListing(catalog.value());
    if (!listed)
        return console.Fail(listed.failure());
    const MovieListing& movies = *listed.value();
    const std::size_t shown =
        run.options.isSet(LimitOption)
            ? std::size_t(std::min<qlonglong>(run.options.value(LimitOption).toLongLong(), qlonglong(movies.Size())))
            : movies.Size();
    for (std::size_t movie = 0; movie < shown; ++movie)
        console.Line(QStringLiteral("%1\t%2\t%3\t%4")
                         .arg(movies.RowId(movie))
                         .arg(LineField(movies.Type(movie).toString()), LineField(movies.Title(movie).toString()),
                              LineField(movies.Date(movie).toString())));
    return ExitDone;
}

} // namespace

Subcommand ListCommand()
{
    return Subcommand{"list", "按窗口中的顺序列出电影：编号、类型、片名、日期，每部一行，用制表符分隔", 0, 0, &addListOptions,
                      &runList, &listUsageProblem};
}

} // namespace selvaro::cli
