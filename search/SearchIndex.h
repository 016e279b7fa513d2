#pragma once

#include "search/SearchQuery.h"

#include <QStringView>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace selvaro::search {

// One movie's searchable texts: title, actors, type and date.
using MovieTexts = std::array<QStringView, 4>;

// Texts kept elsewhere (the listing the window shows) that an index searches
// where they lie, without a copy of its own.
class SearchTexts
{
public:
    virtual ~SearchTexts() = default;
    virtual std::size_t Count() const = 0;
    virtual MovieTexts Of(std::size_t movie) const = 0;
    // Asks the processor to bring what Of will read for the movie into its
    // cache: first (`texts` false) where the texts are, later the texts. A
    // search reading scattered movies would otherwise wait on memory for
    // each in turn.
    virtual void Prefetch(std::size_t /*movie*/, bool /*texts*/) const {}

    // Texts that many movies share (the few types, the repeated dates),
    // where they are kept once each: a search matches each of them once
    // instead of once for every movie. Texts that keep none have none.
    virtual std::size_t SharedCount() const { return 0; }
    virtual QStringView Shared(std::size_t /*at*/) const { return {}; }
    // The movie's own texts (title and actors), and the places of its type
    // and date among the shared ones. Only asked of texts that share some.
    struct Split
    {
        std::array<QStringView, 2> own;
        std::array<std::size_t, 2> shared;
    };
    virtual Split SplitOf(std::size_t movie) const
    {
        const MovieTexts texts = Of(movie);
        return {{texts[0], texts[1]}, {0, 0}};
    }
};

// The searchable texts of every movie of the list: type, title, actors and
// date, compared folded. A movie matches a query when each word matches one
// of its texts, either as a substring or by pinyin: each character of the
// text may stand for itself or for the start of any of its readings, so
// "yingxiong", "yx", "yingx" and "ying雄" all find 英雄, and 长 is found by
// "chang" and by "zhang". The index itself keeps only, for each movie, which
// letters its texts hold or read as and a sketch of its other characters,
// which let most movies be passed over without reading their texts.
class SearchIndex
{
public:
    // An empty index, to which Add appends movies.
    SearchIndex();
    // The movies of `texts`, searched where they lie; `texts` is shared, not
    // copied. When `stop` turns true meanwhile, it ends early with a part of
    // the movies (an index no one will read).
    explicit SearchIndex(std::shared_ptr<const SearchTexts> texts, const std::atomic_bool* stop = nullptr);

    // Room for this many movies and UTF-16 units of their texts, so that
    // adding them never moves what was added before. For an index of its own
    // texts only (made empty).
    void Reserve(std::size_t movies, std::size_t characters);
    void Add(QStringView type, QStringView title, QStringView actors, QStringView date);

    int Size() const { return int(m_summaries.size()); }

    // The movies (by the order they were added) that match every word, in
    // that order. With `within`, only those movies (in ascending order) are
    // tried: the movies that match a query also match any query it extends.
    // When `stop` turns true meanwhile, it ends early with a part of them (a
    // result no one will read). It may run on any thread.
    std::vector<int> Matching(const SearchQuery& query, const std::vector<int>* within = nullptr,
                              const std::atomic_bool* stop = nullptr) const;
    bool Matches(int movie, const SearchQuery& query) const;
    // For each of `movies` (a result of Matching for `query`): which letters
    // added to the query's last word still let the movie match, as
    // SearchQuery::AddedLetter gives them. The next keystroke's search is then
    // one look for each movie. Empty when stopped, or when the last word is
    // not matched by pinyin.
    std::vector<quint32> NextLetters(const SearchQuery& query, const std::vector<int>& movies,
                                     const std::atomic_bool* stop = nullptr) const;

private:
    struct PreparedWord;
    // Whether matching each shared text once, apart from the movies, pays:
    // where they are far fewer than the movies.
    bool SharedTextsPay() const;
    // With `forMany`, the texts the movies share are matched beforehand.
    std::vector<PreparedWord> Prepare(const SearchQuery& query, bool forMany) const;
    void Summarize(const MovieTexts& texts);
    bool MatchesWord(std::size_t movie, const PreparedWord& word) const;
    bool MatchesAll(std::size_t movie, const std::vector<PreparedWord>& words) const;

    class OwnTexts;
    std::shared_ptr<OwnTexts> m_own; // the texts Add appends to, for an index made empty
    std::shared_ptr<const SearchTexts> m_texts;
    // What a movie's texts hold, in one piece: a search that passes a movie
    // over reads one place in memory for it.
    struct Summary
    {
        quint64 characters; // a bit for each character beyond ASCII they hold (hashed)
        quint32 letters;    // letters they hold or read as
        quint32 initials;   // letters they hold or start a reading with
    };
    std::vector<Summary> m_summaries;
};

} // namespace selvaro::search
