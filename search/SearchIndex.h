#pragma once

#include "SearchQuery.h"

#include <QStringView>

#include <vector>

namespace selvaro::search {

// The searchable texts of every movie of the list, folded once when the list
// is read: type, title, actors and date. A movie matches a query when each
// word matches one of its texts, either as a substring or by pinyin: each
// character of the text may stand for itself or for the start of any of its
// readings, so "yingxiong", "yx", "yingx" and "ying雄" all find 英雄, and 长
// is found by "chang" and by "zhang".
class SearchIndex
{
public:
    // Room for this many movies and UTF-16 units of their texts, so that
    // adding them never moves what was added before.
    void Reserve(std::size_t movies, std::size_t characters);
    void Add(QStringView type, QStringView title, QStringView actors, QStringView date);

    int Size() const { return int(m_starts.size()) - 1; }

    // The movies (by the order they were added) that match every word, in
    // that order. With `within`, only those movies (in ascending order) are
    // tried: the movies that match a query also match any query it extends.
    std::vector<int> Matching(const SearchQuery& query, const std::vector<int>* within = nullptr) const;
    bool Matches(int movie, const SearchQuery& query) const;

private:
    bool MatchesWord(int movie, const SearchQuery::Word& word) const;

    std::vector<char16_t> m_texts;   // every movie's texts in UTF-16, each followed by FieldEnd
    std::vector<quint32> m_starts{0}; // movie i's texts: m_texts[m_starts[i] .. m_starts[i + 1])
    std::vector<quint32> m_letters;   // letters that a movie's texts hold or read as
    std::vector<quint32> m_initials;  // letters a movie's texts hold or start a reading with
};

} // namespace selvaro::search
