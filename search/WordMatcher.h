#pragma once

#include "search/PinyinTable.h"
#include "search/SearchQuery.h"

#include <QStringView>

#include <array>
#include <vector>

namespace selvaro::search {

// Whether one word of a query matches a text, either as a substring or by
// pinyin (each character of the text standing for itself or for the start
// of one of its readings), both compared folded.
//
// Made once for each search, it works out beforehand what each character
// could do for the word: which code units may begin a match, and where each
// reading set leads from each place in the word. Reading a text then costs
// one table lookup per code unit, and the readings themselves are compared
// only here, not for every movie.
class WordMatcher
{
public:
    // A word longer than this is matched as a substring only: pinyin of more
    // than this many letters finds nothing a title would hold anyway.
    static constexpr std::size_t LongestPinyinWord = 63;

    explicit WordMatcher(const SearchQuery::Word& word);

    bool Matches(QStringView text) const;
    // Bit i set: the word followed by the letter 'a' + i matches the text.
    // Only for a word matched by pinyin (one holding a letter, and not too
    // long to be); it reads the whole text.
    quint32 NextLetters(QStringView text) const;
    bool ByPinyin() const { return !m_literal; }

private:
    bool MayStartAt(char16_t unit) const { return (m_starts[unit >> 6] >> (unit & 63)) & 1; }
    bool HoldsAt(const char16_t* text, const char16_t* at, const char16_t* end) const;
    bool ReadsAt(const char16_t* at, const char16_t* end) const;
    bool StartsAt(char32_t c) const;
    // Places j of the word that hold `c` itself, as bit j.
    quint64 PlacesOf(char32_t c) const;

    const pinyin::PinyinTable& m_table;
    std::vector<char32_t> m_text;  // code points, folded
    std::vector<char16_t> m_units; // the same as UTF-16 code units
    bool m_literal;
    bool m_mayCutPair;
    // Bit u: a text unit u (as stored, before folding) may begin a match.
    std::array<quint64, 65536 / 64> m_starts{};
    // For reading set s and place j: bit i + 1 set when a character of set s
    // read from place j may end after the word's first i + 1 characters.
    std::vector<quint64> m_steps;
    // For reading set s and place j: bit b set when a reading of set s reads
    // the rest of the word from place j on and goes on with the letter b.
    std::vector<quint32> m_nextInReading;
    std::array<quint64, 128> m_asciiPlaces{};
    std::vector<std::pair<char32_t, quint64>> m_otherPlaces;
};

} // namespace selvaro::search
