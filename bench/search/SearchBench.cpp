// Times find-as-you-type on a large catalog in the real window: each
// keystroke of "yingxiong" and the clearing, including the list's update;
// StartUp with the search index; a selection in the found list; texts that
// must be taken literally; and the process's peak memory. Baselines, run in
// the same process: a plain substring scan of the titles for each keystroke,
// the listing statements straight through SQLite for StartUp, and the fetch
// statement for the selection.
//
//   search_bench [movies]      default: 100000
#include "CatalogStore.h"
#include "Form_Server.h"
#include "Measure.h"
#include "MovieSearch.h"
#include "SampleCatalog.h"
#include "serverset.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "ScriptedToolkit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;

namespace {

constexpr int Rounds = 5;
constexpr int SelectionRuns = 51;
constexpr char ListStatement[] = "SELECT type, name, date FROM mov ORDER BY rowid";
constexpr char TypeStatement[] = "SELECT type FROM mov GROUP BY type";
constexpr char FetchStatement[] =
    "SELECT type, ul, name, man, page, date, note FROM mov WHERE name = ? ORDER BY rowid LIMIT 1";

volatile std::size_t Sink = 0;

std::size_t ReadAll(sqlite3_stmt* statement, int columns)
{
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < columns; ++column) {
            sqlite3_column_text(statement, column);
            bytes += std::size_t(sqlite3_column_bytes(statement, column));
        }
    return bytes;
}

double BaselineListing(const QByteArray& path)
{
    return Milliseconds([&] {
        sqlite3* database = nullptr;
        sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
        for (const auto& [sql, columns] : {std::pair{ListStatement, 3}, std::pair{TypeStatement, 1}}) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
            Sink = Sink + ReadAll(statement, columns);
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
    });
}

double BaselineFetch(const QByteArray& path, const QByteArray& title)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, FetchStatement, -1, &statement, nullptr);
    std::vector<double> times;
    for (int run = 0; run < SelectionRuns; ++run)
        times.push_back(Milliseconds([&] {
            sqlite3_bind_text(statement, 1, title.constData(), int(title.size()), SQLITE_STATIC);
            Sink = Sink + ReadAll(statement, 7);
            sqlite3_reset(statement);
        }));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return Median(times);
}

// The field's text set as a keystroke sets it, and the window brought up to
// date on screen.
double Keystroke(Form_Server& form, const QString& text)
{
    return Milliseconds([&] {
        form.Search().Field().setText(text);
        form.repaint();
        QCoreApplication::processEvents();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int movies = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir folder;
    std::fprintf(stderr, "writing a catalog of %d movies...\n", movies);
    if (const QString error = bench::WriteSampleCatalog(folder.path(), movies); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray path = QDir(folder.path()).filePath(QString::fromUtf8(CatalogFileName)).toUtf8();
    bench::ResetPeakMemory();

    QStringList titles;
    {
        Result<CatalogConnection> catalog = OpenCatalog(folder.path());
        const auto listed = catalog ? ListMovies(catalog.value()) : Result<std::vector<MovieSummary>>(catalog.failure());
        if (!listed) {
            std::fprintf(stderr, "cannot list the catalog\n");
            return 1;
        }
        for (const MovieSummary& movie : listed.value())
            titles.append(movie.name);
    }

    ScriptedToolkit kit;
    ScriptedMessageBox* messages = kit.messages;
    Form_Server form(folder.path(), kit.Take());
    form.show();
    QCoreApplication::processEvents();
    form.Form_Load();

    // StartUp, with the index built, against the listing statements.
    std::vector<double> baseList, startUps;
    for (int run = 0; run < Rounds; ++run) {
        baseList.push_back(BaselineListing(path));
        startUps.push_back(Milliseconds([&] { (void)serverset::StartUp(form); }));
    }

    // Keystrokes: y, yi, ..., yingxiong, then clearing; the baseline scans the
    // titles for the same text.
    const QString word = QStringLiteral("yingxiong");
    std::vector<double> strokes, scans;
    std::vector<int> shown;
    for (int round = 0; round < Rounds; ++round) {
        for (qsizetype length = 1; length <= word.size() + 1; ++length) {
            const QString text = length <= word.size() ? word.left(length) : QString();
            scans.push_back(Milliseconds([&] {
                int found = 0;
                for (const QString& title : titles)
                    found += title.contains(text, Qt::CaseInsensitive) ? 1 : 0;
                Sink = Sink + std::size_t(found);
            }));
            strokes.push_back(Keystroke(form, text));
            if (round == 0)
                shown.push_back(form.MSFlexGrid1().Rows() - 1);
        }
    }

    // Selection in the found list.
    form.Search().Field().setText(QStringLiteral("ying"));
    QCoreApplication::processEvents();
    const int found = form.MSFlexGrid1().Rows() - 1;
    std::vector<double> selections;
    for (int run = 0; run < SelectionRuns && found >= 2; ++run) {
        const int row = 1 + run % 2;
        selections.push_back(Milliseconds([&] { (void)form.MSFlexGrid1().SetCurrentCell(row, 1); }));
        if (form.State().CurrentName != form.MSFlexGrid1().TextMatrix(row, 1).value() || form.State().AddMode) {
            std::fprintf(stderr, "row %d did not load its movie\n", row);
            return 1;
        }
    }
    const QByteArray middleTitle = form.MSFlexGrid1().TextMatrix(1, 1).value().toUtf8();
    const double baseFetch = BaselineFetch(path, middleTitle);

    // Texts taken literally: each typed at once after an empty field.
    const QList<std::pair<const char*, QString>> literal = {
        {"quotes", QStringLiteral("\"'\"")},
        {"backslashes", QStringLiteral("\\\\n\\")},
        {"regex", QStringLiteral(".*[a-z]+(x|y)?$")},
        {"non-BMP", QStringLiteral("𠀀𠮷")},
        {"10,000 a", QString(10000, QLatin1Char('a'))},
        {"10,000 mixed", QString(10000, QLatin1Char('y')).replace(5000, 3, QStringLiteral("英雄y"))},
    };
    std::vector<std::pair<const char*, double>> literalTimes;
    for (const auto& [name, text] : literal) {
        Keystroke(form, QString());
        literalTimes.emplace_back(name, Keystroke(form, text));
    }
    Keystroke(form, QString());

    // Sorting by title (pinyin collation) on a click.
    const double sortTitle = Milliseconds([&] { form.Search().SortBy(1); QCoreApplication::processEvents(); });
    const double sortDefault = Milliseconds([&] { form.Search().SortBy(0); QCoreApplication::processEvents(); });

    if (!messages->History().isEmpty()) {
        std::fprintf(stderr, "the window reported: %s\n", qPrintable(messages->History().first().text));
        return 1;
    }
    const long peakKb = bench::StatusKilobytes("VmHWM");

    const double strokeMedian = Median(strokes);
    const double strokeWorst = *std::max_element(strokes.begin(), strokes.end());
    const double scanMedian = Median(scans);
    const double scanWorst = *std::max_element(scans.begin(), scans.end());
    std::printf("Search on %d movies, %d rounds, times in ms\n", movies, Rounds);
    std::printf("movies shown after each keystroke:");
    for (const int count : shown)
        std::printf(" %d", count);
    std::printf("\n");
    std::printf("keystroke incl. list update: median %.2f, worst %.2f | baseline title scan: median %.2f, worst %.2f | "
                "ratio median %.2f, worst %.2f\n",
                strokeMedian, strokeWorst, scanMedian, scanWorst, strokeMedian / scanMedian, strokeWorst / scanWorst);
    std::printf("StartUp with index: median %.2f | baseline listing statements %.2f | ratio %.2f\n", Median(startUps),
                Median(baseList), Median(startUps) / Median(baseList));
    if (!selections.empty())
        std::printf("selection in the found list (%d shown): median %.3f, worst %.3f | baseline fetch %.3f | ratio %.1f\n",
                    found, Median(selections), *std::max_element(selections.begin(), selections.end()), baseFetch,
                    Median(selections) / baseFetch);
    for (const auto& [name, time] : literalTimes)
        std::printf("literal text %-13s: %.2f (ratio to the median title scan %.2f)\n", name, time, time / scanMedian);
    std::printf("sort by title (collation keys): %.1f; back to the list's order: %.1f\n", sortTitle, sortDefault);
    std::printf("peak memory (VmHWM): %.1f MB\n", double(peakKb) / 1024.0);
    std::printf("targets: keystroke median <= 16 ms: %s; worst <= 50 ms: %s; StartUp <= 2x: %s; selection < 5 ms: %s; "
                "peak < 150 MB: %s\n",
                strokeMedian <= 16 ? "met" : "MISSED", strokeWorst <= 50 ? "met" : "MISSED",
                Median(startUps) <= 2 * Median(baseList) ? "met" : "MISSED",
                !selections.empty() && Median(selections) < 5 ? "met" : "MISSED", peakKb < 150 * 1024 ? "met" : "MISSED");
    return 0;
}
