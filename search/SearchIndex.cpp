#include "search/SearchIndex.h"

#include "search/PinyinTable.h"
#include "search/TextFolding.h"
#include "search/WordMatcher.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <future>

namespace selvaro::search {

namespace {

// From this many movies a search runs on two threads.
constexpr std::size_t ParallelFrom = 50000;
// How far ahead of the movie read a search asks for the rows, and the texts,
// of the movies it will read.
constexpr std::size_t RowsAhead = 16;
constexpr std::size_t TextsAhead = 8;
// How many movies are read between looks at whether to stop.
constexpr std::size_t StopCheckEvery = 4096;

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

} // namespace

// One word of a query with what it needs of a movie's summary: the letters
// it holds, the characters beyond ASCII it holds, and the letter a match
// must start with (a text character or the start of one of its readings).
struct SearchIndex::PreparedWord
{
    explicit PreparedWord(const SearchQuery::Word& typed) : word(typed), matcher(typed)
    {
        for (const char32_t c : typed.text)
            characters |= characterBit(c);
        if (typed.letters != 0 && typed.text.size() <= WordMatcher::LongestPinyinWord)
            firstLetter = letterBit(typed.text.front());
    }

    const SearchQuery::Word& word;
    WordMatcher matcher;
    quint64 characters = 0;
    quint32 firstLetter = 0;
    // For each text the movies share: whether the word matches it. Empty
    // when they are matched with each movie's own.
    std::vector<char> sharedMatches;
};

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
    void Prefetch(std::size_t movie, bool texts) const override
    {
        if (!texts)
            __builtin_prefetch(&m_starts[movie * 4]);
        else
            __builtin_prefetch(m_units.data() + m_starts[movie * 4]);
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
    m_summaries.reserve(count);
    for (std::size_t movie = 0; movie < count; ++movie) {
        if (stop != nullptr && movie % 1024 == 0 && stop->load(std::memory_order_relaxed))
            break;
        Summarize(m_texts->Of(movie));
    }
}

void SearchIndex::Reserve(std::size_t movies, std::size_t characters)
{
    m_summaries.reserve(m_summaries.size() + movies);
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
            const FoldedCodePoint read = ReadFolded(at, end);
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
    m_summaries.push_back({characters, letters, initials});
}

bool SearchIndex::MatchesWord(std::size_t movie, const PreparedWord& prepared) const
{
    const SearchQuery::Word& word = prepared.word;
    const Summary& summary = m_summaries[movie];
    if ((word.letters & ~summary.letters) != 0 || (prepared.characters & ~summary.characters) != 0
        || (prepared.firstLetter & ~summary.initials) != 0)
        return false;
    // One letter: any text holding it or a reading starting with it.
    if (word.text.size() == 1 && word.letters != 0)
        return true;
    if (!prepared.sharedMatches.empty()) {
        const SearchTexts::Split split = m_texts->SplitOf(movie);
        if (prepared.sharedMatches[split.shared[0]] || prepared.sharedMatches[split.shared[1]])
            return true;
        for (const QStringView text : split.own)
            if (prepared.matcher.Matches(text))
                return true;
        return false;
    }
    for (const QStringView text : m_texts->Of(movie))
        if (prepared.matcher.Matches(text))
            return true;
    return false;
}

bool SearchIndex::MatchesAll(std::size_t movie, const std::vector<PreparedWord>& words) const
{
    for (const PreparedWord& word : words)
        if (!MatchesWord(movie, word))
            return false;
    return true;
}

bool SearchIndex::SharedTextsPay() const
{
    const std::size_t shared = m_texts->SharedCount();
    return shared > 0 && shared <= std::size_t(Size()) / 4;
}

std::vector<SearchIndex::PreparedWord> SearchIndex::Prepare(const SearchQuery& query, bool forMany) const
{
    std::vector<PreparedWord> words;
    words.reserve(query.Words().size());
    const std::size_t shared = m_texts->SharedCount();
    const bool matchShared = forMany && SharedTextsPay();
    for (const SearchQuery::Word& word : query.Words()) {
        PreparedWord& prepared = words.emplace_back(word);
        if (!matchShared)
            continue;
        prepared.sharedMatches.resize(shared);
        for (std::size_t at = 0; at < shared; ++at)
            prepared.sharedMatches[at] = prepared.matcher.Matches(m_texts->Shared(at)) ? 1 : 0;
    }
    return words;
}

std::vector<quint32> SearchIndex::NextLetters(const SearchQuery& query, const std::vector<int>& movies,
                                              const std::atomic_bool* stop) const
{
    if (query.IsEmpty())
        return {};
    const WordMatcher matcher(query.Words().back());
    if (!matcher.ByPinyin())
        return {};
    const std::size_t shared = m_texts->SharedCount();
    const bool matchShared = SharedTextsPay();
    std::vector<quint32> sharedLetters;
    if (matchShared) {
        sharedLetters.resize(shared);
        for (std::size_t at = 0; at < shared; ++at)
            sharedLetters[at] = matcher.NextLetters(m_texts->Shared(at));
    }
    std::vector<quint32> letters(movies.size(), 0);
    std::atomic_bool stopped = false;
    const auto readIn = [&](std::size_t first, std::size_t last) {
        for (std::size_t place = first; place < last; ++place) {
            if (stop != nullptr && place % StopCheckEvery == 0 && stop->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            const int movie = movies[place];
            if (movie < 0 || movie >= Size())
                continue;
            quint32 found = 0;
            if (matchShared) {
                const SearchTexts::Split split = m_texts->SplitOf(std::size_t(movie));
                found = sharedLetters[split.shared[0]] | sharedLetters[split.shared[1]];
                for (const QStringView text : split.own)
                    found |= matcher.NextLetters(text);
            } else {
                for (const QStringView text : m_texts->Of(std::size_t(movie)))
                    found |= matcher.NextLetters(text);
            }
            letters[place] = found;
        }
    };
    if (movies.size() < ParallelFrom) {
        readIn(0, movies.size());
    } else {
        const std::size_t middle = movies.size() / 2;
        std::future<void> secondHalf = std::async(std::launch::async, [&] { readIn(middle, movies.size()); });
        readIn(0, middle);
        secondHalf.get();
    }
    if (stopped)
        return {};
    return letters;
}

bool SearchIndex::Matches(int movie, const SearchQuery& query) const
{
    return movie >= 0 && movie < Size() && MatchesAll(std::size_t(movie), Prepare(query, false));
}

std::vector<int> SearchIndex::Matching(const SearchQuery& query, const std::vector<int>* within,
                                       const std::atomic_bool* stop) const
{
    const std::vector<PreparedWord> words = Prepare(query, true);
    // The movies tried: all of them, or those of `within` (those past the
    // index's end left out).
    std::size_t count = std::size_t(Size());
    if (within != nullptr)
        count = std::size_t(std::lower_bound(within->begin(), within->end(), Size()) - within->begin());
    const auto movieAt = [&](std::size_t place) { return within != nullptr ? (*within)[place] : int(place); };
    // Movies far apart in memory are read in a pipeline: their summaries and
    // rows some way ahead, their texts once the rows have come. Movies close
    // together the processor brings in by itself.
    const bool scattered = within != nullptr && count < m_summaries.size() / 4;
    const auto matchIn = [&](std::size_t first, std::size_t last, std::vector<int>& into) {
        for (std::size_t place = first; place < last; ++place) {
            if (stop != nullptr && place % StopCheckEvery == 0 && stop->load(std::memory_order_relaxed))
                return;
            if (scattered && place + RowsAhead < last) {
                const std::size_t ahead = std::size_t(movieAt(place + RowsAhead));
                if (ahead < m_summaries.size()) {
                    __builtin_prefetch(&m_summaries[ahead]);
                    m_texts->Prefetch(ahead, false);
                }
            }
            if (scattered && place + TextsAhead < last) {
                const std::size_t ahead = std::size_t(movieAt(place + TextsAhead));
                if (ahead < m_summaries.size())
                    m_texts->Prefetch(ahead, true);
            }
            const int movie = movieAt(place);
            if (movie >= 0 && MatchesAll(std::size_t(movie), words))
                into.push_back(movie);
        }
    };
    // Room for every movie tried, made once: the room the movies found do
    // not fill is never touched and takes no memory, where growing the
    // result as it fills copied it again and again into fresh memory (a
    // tenth of a keystroke's search at a million movies).
    std::vector<int> found;
    found.reserve(count);
    // Many movies are searched in two halves at once: the first keystrokes
    // read nearly every movie, and the operator waits for them.
    if (count < ParallelFrom) {
        matchIn(0, count, found);
        return found;
    }
    const std::size_t middle = count / 2;
    std::vector<int> second;
    second.reserve(count - middle);
    std::future<void> secondHalf = std::async(std::launch::async, [&] { matchIn(middle, count, second); });
    matchIn(0, middle, found);
    secondHalf.get();
    found.insert(found.end(), second.begin(), second.end());
    return found;
}

} // namespace selvaro::search
