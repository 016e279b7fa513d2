/*
 * Folds the typed text and splits it at spaces into words, each kept as code points, as UTF-16
 * units and as a bit set of its ASCII letters. It also compares a query with the one typed before
 * it, to find the single letter added to its last word.
 */
#include "search/SearchQuery.h"

#include "search/TextFolding.h"
#include "search/WordMatcher.h"

#include <algorithm>

namespace selvaro::search {

SearchQuery::SearchQuery(const QString& typed)
{
    std::vector<char32_t> folded;
    folded.reserve(std::size_t(typed.size()));
    AppendFolded(typed, folded);
    Word word;
    // Empty words, from leading, trailing or repeated spaces, are dropped; after a push the word
    // is reset so the next one starts empty.
    const auto finish = [&] {
        if (word.text.empty())
            return;
        for (const char32_t c : word.text) {
            // A code point beyond U+FFFF becomes a surrogate pair: U+20000 gives D840 DC00.
            if (QChar::requiresSurrogates(c)) {
                word.units.push_back(QChar::highSurrogate(c));
                word.units.push_back(QChar::lowSurrogate(c));
            } else {
                word.units.push_back(char16_t(c));
            }
        }
        m_words.push_back(std::move(word));
        word = Word();
    };
    for (const char32_t c : folded) {
        if (c == U' ') {
            finish();
            continue;
        }
        word.text.push_back(c);
        if (c >= U'a' && c <= U'z')
            word.letters |= 1u << (c - U'a');
    }
    finish();
}

quint32 SearchQuery::AddedLetter(const SearchQuery& before) const
{
    if (m_words.empty() || m_words.size() != before.m_words.size())
        return 0;
    // Every word but the last must be the same as before.
    for (std::size_t word = 0; word + 1 < m_words.size(); ++word)
        if (m_words[word].text != before.m_words[word].text)
            return 0;
    const std::vector<char32_t>& now = m_words.back().text;
    const Word& last = before.m_words.back();
    // A last word with no letters, or one that grows beyond LongestPinyinWord, is not matched by
    // pinyin, so it gives 0: "yin" then "ying" passes and gives bit 6, for 'g'.
    if (last.letters == 0 || now.size() != last.text.size() + 1 || now.size() > WordMatcher::LongestPinyinWord
        || !std::equal(last.text.begin(), last.text.end(), now.begin()))
        return 0;
    const char32_t added = now.back();
    return added >= U'a' && added <= U'z' ? 1u << (added - U'a') : 0;
}

} // namespace selvaro::search
