// Any query against any catalog texts, and the pinyin order of them. The
// index finds what a plain reading of the rule finds (each word a substring
// of one text, or read there character by character, each character as
// itself or as the start of one of its readings); a movie that matches a
// query matches every query the operator typed on the way to it (the search
// narrows its last result by that); and the order sorts as the Chinese
// collation compares.
//
// Input: the query on the first line, then one movie a line: type, title,
// actors and date separated by tabs.
#include "fuzz/FuzzSupport.h"

#include "search/PinyinOrder.h"
#include "search/PinyinTable.h"
#include "search/SearchIndex.h"
#include "search/SearchQuery.h"
#include "search/TextFolding.h"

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

// The rule read plainly: from place `at` of the text, with the word typed
// up to `typed`, every way of reading each character. `memo` keeps what each
// pair of places gave (0: not yet known), so that no input takes long.
bool readsFrom(const std::vector<char32_t>& text, std::size_t at, const std::vector<char32_t>& word, std::size_t typed,
               std::vector<signed char>& memo)
{
    if (typed == word.size())
        return true;
    if (at == text.size())
        return false;
    signed char& known = memo[at * (word.size() + 1) + typed];
    if (known != 0)
        return known > 0;
    bool reads = text[at] == word[typed] && readsFrom(text, at + 1, word, typed + 1, memo);
    const pinyin::PinyinTable& table = pinyin::PinyinTable::Instance();
    for (const std::string_view reading : table.Readings(table.ReadingSet(text[at]))) {
        for (std::size_t k = 1; !reads && k <= reading.size() && typed + k <= word.size(); ++k) {
            if (word[typed + k - 1] != char32_t(reading[k - 1]))
                break;
            reads = readsFrom(text, at + 1, word, typed + k, memo);
        }
    }
    known = reads ? 1 : -1;
    return reads;
}

bool plainlyMatches(const QStringList& texts, const SearchQuery& query)
{
    for (const SearchQuery::Word& word : query.Words()) {
        // A word without letters, or a long one, only as it is.
        const bool byPinyin = word.letters != 0 && word.text.size() <= 63;
        bool found = false;
        for (const QString& text : texts) {
            std::vector<char32_t> folded;
            AppendFolded(text, folded);
            std::vector<signed char> memo((folded.size() + 1) * (word.text.size() + 1), 0);
            for (std::size_t at = 0; at < folded.size() && !found; ++at)
                found = byPinyin ? readsFrom(folded, at, word.text, 0, memo)
                                 : at + word.text.size() <= folded.size()
                                       && std::equal(word.text.begin(), word.text.end(), folded.begin() + qsizetype(at));
            if (found)
                break;
        }
        if (!found)
            return false;
    }
    return true;
}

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
    std::vector<QStringList> movieTexts;
    for (const QString& movie : movies) {
        const QStringList texts = movie.split(QLatin1Char('\t'));
        const auto text = [&](qsizetype i) { return i < texts.size() ? QStringView(texts[i]) : QStringView(); };
        index.Add(text(0), text(1), text(2), text(3));
        titles.append(text(1).toString());
        movieTexts.push_back(texts.first(std::min<qsizetype>(texts.size(), 4)));
    }

    const SearchQuery query(typed);
    const std::vector<int> found = index.Matching(query);
    for (int movie = 0; movie < index.Size(); ++movie) {
        const bool listed = std::binary_search(found.begin(), found.end(), movie);
        if (listed != index.Matches(movie, query))
            Fail("Matching and Matches disagree");
        if (listed != plainlyMatches(movieTexts[std::size_t(movie)], query))
            Fail(listed ? "a movie found that the rule does not find" : "a movie the rule finds is not found",
                 movies[movie]);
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
    // The letters worked out ahead for the text one character shorter find
    // what this text's search finds, where this text adds a letter.
    if (typed.size() > 1) {
        const SearchQuery before(typed.first(typed.size() - 1));
        const quint32 added = query.AddedLetter(before);
        if (added != 0) {
            const std::vector<int> wider = index.Matching(before);
            const std::vector<quint32> letters = index.NextLetters(before, wider);
            if (letters.size() != wider.size())
                Fail("no letters worked out for a text matched by pinyin");
            std::vector<int> ahead;
            for (std::size_t place = 0; place < wider.size(); ++place)
                if (letters[place] & added)
                    ahead.push_back(wider[place]);
            if (ahead != found)
                Fail("the letters worked out ahead find other movies");
        }
    }
    checkOrder(titles);
    return 0;
}
