// Runs the store's writes and the settings writes in a loop, as the editor's
// saves and deletes do, reporting each finished write on standard output:
//   open <iteration>
//   done <iteration> <step>
// A check kills it at random moments and compares what is left on disk with
// the last write reported.
//
// Usage: selvaro_churn_driver <folder> <first iteration> [<last iteration>]

#include "catalog/CatalogStore.h"
#include "tests/reliability/ChurnPlan.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <limits>
#include <optional>

using namespace selvaro;
using namespace selvaro::churn;

namespace {

// One write() per line, so a line is either in the pipe whole or not at all.
void report(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int fail(const QString& what, const Failure& failure)
{
    std::fprintf(stderr, "%s: %d %s\n", qPrintable(what), failure.number, qPrintable(failure.description));
    return 1;
}

// The row the window's list gives for a title, as a click on it would; the
// driver's titles are unique. None when it is not listed.
std::optional<qint64> listedRow(const CatalogConnection& catalog, const QString& title)
{
    const Result<std::vector<MovieSummary>> listed = ListMovies(catalog);
    if (!listed)
        return std::nullopt;
    for (const MovieSummary& movie : listed.value())
        if (movie.name == title)
            return movie.rowid;
    return std::nullopt;
}

Status perform(CatalogConnection& catalog, const QString& settingsFile, const Operation& operation)
{
    const qint64 n = operation.iteration;
    const auto mustFind = [&](const Result<WriteOutcome>& found, const QString& marker) -> Status {
        if (!found)
            return found.failure();
        if (found.value() != WriteOutcome::Done)
            return Failure{0, QStringLiteral("no movie written for %1").arg(RecordFor(marker).name)};
        return Succeeded();
    };
    switch (operation.step) {
    case Step::Append:
        return mustFind(AppendMovie(catalog, RecordFor(AppendedMarker(n))), AppendedMarker(n));
    case Step::Overwrite: {
        const std::optional<qint64> row = listedRow(catalog, RecordFor(AppendedMarker(n - 1)).name);
        return mustFind(row ? OverwriteMovie(catalog, *row, RecordFor(OverwrittenMarker(n - 1)))
                            : Result<WriteOutcome>(WriteOutcome::NotFound),
                        AppendedMarker(n - 1));
    }
    case Step::Remove: {
        const std::optional<qint64> row = listedRow(catalog, RecordFor(OverwrittenMarker(n - 2)).name);
        return mustFind(row ? RemoveMovie(catalog, *row) : Result<WriteOutcome>(WriteOutcome::NotFound),
                        OverwrittenMarker(n - 2));
    }
    case Step::PictureFolder:
        return WriteSetting(settingsFile, QString::fromUtf8(SettingsSection), QString::fromLatin1(PictureFolderKey),
                            PictureFolderFor(n));
    case Step::MovieFolder:
        return WriteSetting(settingsFile, QString::fromUtf8(SettingsSection), QString::fromLatin1(MovieFolderKey),
                            MovieFolderFor(n));
    }
    return Succeeded();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool firstOk = false;
    bool lastOk = true;
    const qint64 first = args.size() > 2 ? args[2].toLongLong(&firstOk) : 0;
    const qint64 last =
        args.size() > 3 ? args[3].toLongLong(&lastOk) : std::numeric_limits<qint64>::max();
    if (args.size() < 3 || args.size() > 4 || !firstOk || !lastOk || first < 1) {
        std::fprintf(stderr, "usage: selvaro_churn_driver <folder> <first iteration> [<last iteration>]\n");
        return 2;
    }
    const QString folder = args[1];
    const QString settingsFile = QDir(folder).filePath(QString::fromLatin1(SettingsFileName));

    for (qint64 n = first; n <= last; ++n) {
        // Each save in the editor ends in a refresh that opens the catalog anew.
        report(QStringLiteral("open %1").arg(n));
        Result<CatalogConnection> catalog = OpenCatalog(folder);
        if (!catalog)
            return fail(QStringLiteral("open"), catalog.failure());
        for (const Operation& operation : IterationOperations(first, n)) {
            if (Status done = perform(catalog.value(), settingsFile, operation); !done)
                return fail(StepName(operation.step), done.failure());
            report(QStringLiteral("done %1 %2").arg(n).arg(StepName(operation.step)));
        }
    }
    return 0;
}
