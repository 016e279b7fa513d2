// Times the search's matching alone, without the window: each keystroke of
// "yingxiong" (each narrowing the last one's result, as the window does) and
// a few literal texts, on the sample catalog's movies held in memory. The
// baseline, run in the same process, is one case-blind substring scan of
// every title for the same text. Processor time of the calling thread is not
// used: the matching runs on two threads from 50,000 movies.
//
//   matching_bench [movies]      default: 1000000
#include "Measure.h"
#include "SampleCatalog.h"
#include "SearchIndex.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

using namespace selvaro;
using bench::Median;
using bench::Milliseconds;

namespace {

constexpr int Rounds = 7;
volatile std::size_t Sink = 0;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    search::SearchIndex index;
    QStringList titles;
    {
        bench::SampleMovieSource source;
        index.Reserve(std::size_t(count), std::size_t(count) * 40);
        for (int movie = 0; movie < count; ++movie) {
            const MovieRecord record = source.Next();
            index.Add(record.type, record.name, record.man, record.date);
            titles.append(record.name);
        }
    }
    const QString word = QStringLiteral("yingxiong");
    std::printf("matching on %d movies, median of %d rounds, ms\n", count, Rounds);
    std::printf("%-12s %10s %10s %10s %8s\n", "typed", "tried", "found", "matching", "/scan");
    std::vector<int> last;
    for (qsizetype length = 1; length <= word.size(); ++length) {
        const QString typed = word.left(length);
        const search::SearchQuery query(typed);
        std::vector<double> times, scans;
        std::vector<int> found;
        for (int round = 0; round < Rounds; ++round) {
            times.push_back(Milliseconds([&] { found = index.Matching(query, length > 1 ? &last : nullptr); }));
            scans.push_back(Milliseconds([&] {
                std::size_t hits = 0;
                for (const QString& title : titles)
                    hits += title.contains(typed, Qt::CaseInsensitive) ? 1 : 0;
                Sink = Sink + hits;
            }));
        }
        std::printf("%-12s %10zu %10zu %10.2f %8.2f\n", qPrintable(typed), length > 1 ? last.size() : std::size_t(count),
                    found.size(), Median(times), Median(times) / Median(scans));
        last = std::move(found);
    }
    for (const QString& typed : {QStringLiteral("英雄"), QStringLiteral("李"), QStringLiteral("2003"), QStringLiteral("zhang yi")}) {
        const search::SearchQuery query(typed);
        std::vector<double> times, scans;
        std::size_t found = 0;
        for (int round = 0; round < Rounds; ++round) {
            times.push_back(Milliseconds([&] { found = index.Matching(query).size(); }));
            scans.push_back(Milliseconds([&] {
                std::size_t hits = 0;
                for (const QString& title : titles)
                    hits += title.contains(typed, Qt::CaseInsensitive) ? 1 : 0;
                Sink = Sink + hits;
            }));
        }
        std::printf("%-12s %10d %10zu %10.2f %8.2f\n", qPrintable(typed), count, found, Median(times),
                    Median(times) / Median(scans));
    }
    return 0;
}
