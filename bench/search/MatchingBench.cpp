// Times the search's matching alone, without the window: each keystroke of
// "yingxiong" (each narrowing the last one's result, as the window does) and
// a few literal texts, on the sample catalog's movies held in memory. The
// baseline, run in the same process, is one case-blind substring scan of
// every title for the same text. Processor time of the calling thread is not
// used: the matching runs on two threads from 50,000 movies. "ahead" is the
// work done after each keystroke for the next letter (NextLetters), "from
// ahead" the next keystroke's search when that work was done.
//
//   matching_bench [movies]      default: 1000000
#include "bench/measure/Measure.h"
#include "bench/sample-catalog/SampleCatalog.h"
#include "search/SearchIndex.h"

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
    std::printf("%-12s %10s %10s %10s %8s %10s %10s\n", "typed", "tried", "found", "matching", "/scan", "ahead",
                "from ahead");
    std::vector<int> last;
    std::vector<quint32> lastLetters;
    for (qsizetype length = 1; length <= word.size(); ++length) {
        const QString typed = word.left(length);
        const search::SearchQuery query(typed);
        std::vector<double> times, scans, aheads, fromAheads;
        std::vector<int> found;
        std::vector<quint32> letters;
        for (int round = 0; round < Rounds; ++round) {
            times.push_back(Milliseconds([&] { found = index.Matching(query, length > 1 ? &last : nullptr); }));
            // The window's next keystroke when the letters were worked out
            // ahead: one look at each movie of the text before.
            if (length > 1) {
                const quint32 added = query.AddedLetter(search::SearchQuery(word.left(length - 1)));
                fromAheads.push_back(Milliseconds([&] {
                    std::vector<int> kept;
                    for (std::size_t place = 0; place < lastLetters.size(); ++place)
                        if (lastLetters[place] & added)
                            kept.push_back(last[place]);
                    if (kept != found)
                        std::fprintf(stderr, "worked out ahead: %zu movies, searched: %zu\n", kept.size(), found.size());
                    Sink = Sink + kept.size();
                }));
            }
            aheads.push_back(Milliseconds([&] { letters = index.NextLetters(query, found); }));
            scans.push_back(Milliseconds([&] {
                std::size_t hits = 0;
                for (const QString& title : titles)
                    hits += title.contains(typed, Qt::CaseInsensitive) ? 1 : 0;
                Sink = Sink + hits;
            }));
        }
        std::printf("%-12s %10zu %10zu %10.2f %8.2f %10.2f %10.2f\n", qPrintable(typed),
                    length > 1 ? last.size() : std::size_t(count), found.size(), Median(times), Median(times) / Median(scans),
                    Median(aheads), fromAheads.empty() ? 0.0 : Median(fromAheads));
        last = std::move(found);
        lastLetters = std::move(letters);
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
