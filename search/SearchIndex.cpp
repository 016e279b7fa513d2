#include "SearchIndex.h"

#include "PinyinTable.h"
#include "TextFolding.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <future>

namespace selvaro::search {

namespace {

// A word longer than this is matched as a substring only: pinyin of more
// than this many letters finds nothing a title would hold anyway.
constexpr std::size_t LongestPinyinWord = 63;
// From this many movies a search of the whole list runs on two threads.
constexpr int ParallelFrom = 50000;

quint32 letterBit(char32_t c)
{
    return c >= U'a' && c <= U'z' ? 1u << (c - U'a') : 0;
}

// A character beyond ASCII matches only itself (readings are ASCII letters):
// a word holding it can match only a movie whose texts hold it too.
quint64 characterBit(char32_t c)
{
    return c < 0x80 ? 0 : quint64(1) << ((quint32(c) * 2654435761u) >> 26);
}

char16_t folded(char16_t unit)
{
    return char16_t(Fold(unit));
}

// The code point at `at`, and how many units it takes: a surrogate pair is
// one character, a lone surrogate stays as it is.
struct CodePoint
{
    char32_t value;
    int units;
};

// Folded, as the query is.
CodePoint readAt(const char16_t* at, const char16_t* end)
{
    const char16_t unit = *at;
    if (QChar::isHighSurrogate(unit) && at + 1 != end && QChar::isLowSurrogate(at[1]))
        return {QChar::surrogateToUcs4(unit, at[1]), 2};
    return {Fold(unit), 1};
}

// Whether `text` holds the word's units at a place where its characters
// begin and end: half of a surrogate pair is not a character of its own.
bool holdsUnits(const char16_t* text, const char16_t* end, const std::vector<char16_t>& units)
{
    const bool mayCutPair = QChar::isLowSurrogate(units.front()) || QChar::isHighSurrogate(units.back());
    for (const char16_t* from = text;;) {
        const char16_t* found = std::search(from, end, units.begin(), units.end(),
                                            [](char16_t held, char16_t typed) { return folded(held) == typed; });
        if (found == end)
            return false;
        if (!mayCutPair)
            return true;
        const char16_t* after = found + units.size();
        const bool cutsBefore = found != text && QChar::isLowSurrogate(*found) && QChar::isHighSurrogate(found[-1]);
        const bool cutsAfter = after != end && QChar::isLowSurrogate(*after) && QChar::isHighSurrogate(after[-1]);
        if (!cutsBefore && !cutsAfter)
            return true;
        from = found + 1;
    }
}

// Whether `text` (one of a movie's texts) holds the word, reading every character
// either as itself or as the start of one of its readings. `reach` bit j:
// the first j characters of the word are matched up to here.
bool matchesByPinyin(const char16_t* text, const char16_t* end, const std::vector<char32_t>& word)
{
    const pinyin::PinyinTable& table = pinyin::PinyinTable::Instance();
    const std::size_t length = word.size();
    const quint64 done = quint64(1) << length;
    const char32_t first = word.front();
    const quint32 firstBit = letterBit(first);
    for (const char16_t* start = text; start != end;) {
        const CodePoint c = readAt(start, end);
        const char16_t* const next = start + c.units;
        if (c.value != first && (firstBit == 0 || (table.FirstLetters(table.ReadingSet(c.value)) & firstBit) == 0)) {
            start = next;
            continue;
        }
        quint64 reach = 1;
        for (const char16_t* at = start; at != end && reach != 0;) {
            const CodePoint here = readAt(at, end);
            at += here.units;
            const quint16 set = table.ReadingSet(here.value);
            quint64 reached = 0;
            for (quint64 left = reach; left != 0; left &= left - 1) {
                const std::size_t j = std::size_t(std::countr_zero(left));
                if (word[j] == here.value)
                    reached |= quint64(2) << j;
                if (set == 0)
                    continue;
                for (const std::string_view reading : table.Readings(set)) {
                    std::size_t k = 0;
                    while (k < reading.size() && j + k < length && word[j + k] == char32_t(reading[k]))
                        ++k;
                    // Any start of the reading: a whole syllable, an initial,
                    // or the part typed so far.
                    if (k > 0)
                        reached |= ((quint64(1) << k) - 1) << (j + 1);
                }
            }
            if (reached & done)
                return true;
            reach = reached;
        }
        start = next;
    }
    return false;
}

} // namespace

// Texts appended one movie after another, for an index made empty.
class SearchIndex::OwnTexts final : public SearchTexts
{
public:
    std::size_t Count() const override { return (m_starts.size() - 1) / 4; }
    MovieTexts Of(std::size_t movie) const override
    {
        MovieTexts texts;
        for (std::size_t field = 0; field < 4; ++field) {
            const quint32 begin = m_starts[movie * 4 + field];
            texts[field] = QStringView(m_units.data() + begin, qsizetype(m_starts[movie * 4 + field + 1] - begin));
        }
        return texts;
    }
    void Reserve(std::size_t movies, std::size_t characters)
    {
        m_starts.reserve(m_starts.size() + 4 * movies);
        m_units.reserve(m_units.size() + characters);
    }
    void Add(const MovieTexts& texts)
    {
        for (const QStringView text : texts) {
            m_units.insert(m_units.end(), text.utf16(), text.utf16() + text.size());
            m_starts.push_back(quint32(m_units.size()));
        }
    }

private:
    std::vector<char16_t> m_units;
    std::vector<quint32> m_starts{0};
};

SearchIndex::SearchIndex() : m_own(std::make_shared<OwnTexts>()), m_texts(m_own) {}

SearchIndex::SearchIndex(std::shared_ptr<const SearchTexts> texts, const std::atomic_bool* stop)
    : m_texts(std::move(texts))
{
    const std::size_t count = m_texts->Count();
    m_letters.reserve(count);
    m_initials.reserve(count);
    m_characters.reserve(count);
    for (std::size_t movie = 0; movie < count; ++movie) {
        if (stop != nullptr && movie % 1024 == 0 && stop->load(std::memory_order_relaxed))
            break;
        Summarize(m_texts->Of(movie));
    }
}

void SearchIndex::Reserve(std::size_t movies, std::size_t characters)
{
    m_letters.reserve(m_letters.size() + movies);
    m_initials.reserve(m_initials.size() + movies);
    m_characters.reserve(m_characters.size() + movies);
    if (m_own)
        m_own->Reserve(movies, characters);
}

void SearchIndex::Add(QStringView type, QStringView title, QStringView actors, QStringView date)
{
    if (!m_own)
        return;
    const MovieTexts texts{title, actors, type, date};
    m_own->Add(texts);
    Summarize(texts);
}

void SearchIndex::Summarize(const MovieTexts& texts)
{
    const pinyin::PinyinTable& table = pinyin::PinyinTable::Instance();
    quint32 letters = 0;
    quint32 initials = 0;
    quint64 characters = 0;
    for (const QStringView text : texts) {
        const char16_t* const end = text.utf16() + text.size();
        for (const char16_t* at = text.utf16(); at != end;) {
            const CodePoint read = readAt(at, end);
            at += read.units;
            const char32_t c = read.value;
            if (c < 0x80) {
                letters |= letterBit(c);
                initials |= letterBit(c);
            } else {
                const quint16 set = table.ReadingSet(c);
                letters |= table.Letters(set);
                initials |= table.FirstLetters(set);
                characters |= characterBit(c);
            }
        }
    }
    m_letters.push_back(letters);
    m_initials.push_back(initials);
    m_characters.push_back(characters);
}

bool SearchIndex::MatchesWord(int movie, const SearchQuery::Word& word, quint64 characters) const
{
    if ((word.letters & ~m_letters[std::size_t(movie)]) != 0
        || (characters & ~m_characters[std::size_t(movie)]) != 0)
        return false;
    // One letter: any text holding it or a reading starting with it.
    if (word.text.size() == 1 && word.letters != 0)
        return (m_initials[std::size_t(movie)] & word.letters) != 0;
    // Without letters, or too long for pinyin, only the word itself can match.
    const bool literal = word.letters == 0 || word.text.size() > LongestPinyinWord;
    for (const QStringView text : m_texts->Of(std::size_t(movie))) {
        const char16_t* begin = text.utf16();
        const char16_t* end = begin + text.size();
        if (begin == end)
            continue;
        if (literal ? holdsUnits(begin, end, word.units) : matchesByPinyin(begin, end, word.text))
            return true;
    }
    return false;
}

namespace {

// For each word, the characters beyond ASCII it holds, each of which the
// movie's texts must hold too.
std::vector<quint64> characterSketches(const SearchQuery& query)
{
    std::vector<quint64> sketches;
    for (const SearchQuery::Word& word : query.Words()) {
        quint64 sketch = 0;
        for (const char32_t c : word.text)
            sketch |= characterBit(c);
        sketches.push_back(sketch);
    }
    return sketches;
}

} // namespace

bool SearchIndex::MatchesAll(int movie, const SearchQuery& query, const std::vector<quint64>& characters) const
{
    const std::vector<SearchQuery::Word>& words = query.Words();
    for (std::size_t word = 0; word < words.size(); ++word)
        if (!MatchesWord(movie, words[word], characters[word]))
            return false;
    return true;
}

bool SearchIndex::Matches(int movie, const SearchQuery& query) const
{
    return MatchesAll(movie, query, characterSketches(query));
}

std::vector<int> SearchIndex::Matching(const SearchQuery& query, const std::vector<int>* within) const
{
    const std::vector<quint64> characters = characterSketches(query);
    std::vector<int> found;
    if (within != nullptr) {
        for (const int movie : *within)
            if (movie >= 0 && movie < Size() && MatchesAll(movie, query, characters))
                found.push_back(movie);
        return found;
    }
    const auto matchIn = [&](int first, int last, std::vector<int>& into) {
        for (int movie = first; movie < last; ++movie)
            if (MatchesAll(movie, query, characters))
                into.push_back(movie);
    };
    // A whole large list is searched in two halves at once: the first
    // keystroke reads every movie, and the operator waits for it.
    if (Size() < ParallelFrom) {
        matchIn(0, Size(), found);
        return found;
    }
    const int middle = Size() / 2;
    std::vector<int> second;
    std::future<void> secondHalf = std::async(std::launch::async, [&] { matchIn(middle, Size(), second); });
    matchIn(0, middle, found);
    secondHalf.get();
    found.insert(found.end(), second.begin(), second.end());
    return found;
}

} // namespace selvaro::search
