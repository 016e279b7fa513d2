#pragma once

#include <QString>

#include <vector>

namespace selvaro::search {

// What the operator typed, split into words at spaces (full-width ones too),
// each folded as the index is. Every character is taken literally: quotes,
// backslashes and the characters of regular expressions mean only themselves.
class SearchQuery
{
public:
    struct Word
    {
        std::vector<char32_t> text;  // code points
        std::vector<char16_t> units; // the same as UTF-16 code units
        quint32 letters = 0; // bit i: the word holds the letter 'a' + i
    };

    explicit SearchQuery(const QString& typed);

    bool IsEmpty() const { return m_words.empty(); }
    const std::vector<Word>& Words() const { return m_words; }
    // When this query is `before` with one letter added to its last word,
    // and both last words are matched by pinyin: the letter's bit (bit i for
    // 'a' + i), which SearchIndex::NextLetters gave for `before`. Otherwise 0.
    quint32 AddedLetter(const SearchQuery& before) const;

private:
    std::vector<Word> m_words;
};

} // namespace selvaro::search
