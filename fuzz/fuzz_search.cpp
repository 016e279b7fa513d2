// Any query against any catalog texts, and the pinyin order of them. A movie
// that matches a query matches every query the operator typed on the way to
// it (the search narrows its last result by that), and the order sorts as
// the Chinese collation compares.
//
// Input: the query on the first line, then one movie a line: type, title,
// actors and date separated by tabs.
#include "FuzzSupport.h"

#include "PinyinOrder.h"
#include "SearchIndex.h"
#include "SearchQuery.h"

#include <unicode/ucol.h>

#include <memory>

using namespace selvaro;
using namespace selvaro::fuzz;
using namespace selvaro::search;

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

void checkOrder(const QStringList& titles)
{
    const std::vector<int> order =
        PinyinOrder(std::size_t(titles.size()), [&](std::size_t at) { return QStringView(titles[qsizetype(at)]); });
    std::vector<bool> seen(std::size_t(titles.size()), false);
    if (order.size() != seen.size())
        Fail("the order lost places");
    for (const int place : order) {
        if (place < 0 || place >= int(seen.size()) || seen[std::size_t(place)])
            Fail("the order is no permutation");
        seen[std::size_t(place)] = true;
    }
    UErrorCode status = U_ZERO_ERROR;
    static const std::unique_ptr<UCollator, CloseCollator> collator(ucol_open("zh_CN", &status));
    if (!collator)
        return;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const QString& left = titles[order[i - 1]];
        const QString& right = titles[order[i]];
        const UCollationResult compared =
            ucol_strcoll(collator.get(), QStringView(left).utf16(), int32_t(left.size()), QStringView(right).utf16(),
                         int32_t(right.size()));
        if (compared == UCOL_GREATER || (compared == UCOL_EQUAL && order[i - 1] > order[i]))
            Fail("the order sorts two titles wrongly", left + QStringLiteral(" / ") + right);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const SplitInput input = SplitFirstLine(QByteArrayView(data, qsizetype(size)));
    const QString typed = QString::fromUtf8(input.head);
    const QStringList movies = QString::fromUtf8(input.rest).split(QLatin1Char('\n'));

    SearchIndex index;
    QStringList titles;
    for (const QString& movie : movies) {
        const QStringList texts = movie.split(QLatin1Char('\t'));
        const auto text = [&](qsizetype i) { return i < texts.size() ? QStringView(texts[i]) : QStringView(); };
        index.Add(text(0), text(1), text(2), text(3));
        titles.append(text(1).toString());
    }

    const SearchQuery query(typed);
    const std::vector<int> found = index.Matching(query);
    for (int movie = 0; movie < index.Size(); ++movie) {
        const bool listed = std::binary_search(found.begin(), found.end(), movie);
        if (listed != index.Matches(movie, query))
            Fail("Matching and Matches disagree");
    }
    // Every start of what was typed (whole characters) finds at least these
    // movies, and narrowing its result gives the same as searching them all.
    for (qsizetype length = typed.size() - 1; length >= 0; length = length > 3 ? length / 2 : length - 1) {
        if (length > 0 && typed[length].isLowSurrogate() && typed[length - 1].isHighSurrogate())
            continue;
        const SearchQuery shorter(typed.first(length));
        const std::vector<int> wider = index.Matching(shorter);
        if (!std::includes(wider.begin(), wider.end(), found.begin(), found.end()))
            Fail("a movie matches a query but not its start", typed.first(length));
        if (index.Matching(query, &wider) != found)
            Fail("narrowing a result finds other movies");
    }
    checkOrder(titles);
    return 0;
}
