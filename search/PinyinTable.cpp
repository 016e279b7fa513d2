/*
 * Builds lookup tables from PinyinData's generated arrays once, on the first use of Instance. The
 * tables are: a 65536-entry array from each Basic Multilingual Plane code point to its reading
 * set; each set's readings with masks of their letters and first letters; and, for each letter,
 * the sets and the plane's characters whose readings start with it. Code points past that plane
 * are found instead by binary search in the sorted character array.
 */
#include "search/PinyinTable.h"

#include "search/PinyinData.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace selvaro::pinyin {

const PinyinTable& PinyinTable::Instance()
{
    static const PinyinTable table;
    return table;
}

// The array is zero-filled, so a code point with no entry gets set 0.
PinyinTable::PinyinTable() : m_basicPlane(0x10000, 0)
{
    using namespace data;
    for (int i = 0; i < CharacterCount; ++i)
        if (Characters[i].codePoint < 0x10000)
            m_basicPlane[Characters[i].codePoint] = Characters[i].readingSet;
    m_readings.resize(std::size_t(SetCount));
    m_letters.resize(std::size_t(SetCount), 0);
    m_firstLetters.resize(std::size_t(SetCount), 0);
    for (int set = 0; set < SetCount; ++set) {
        for (unsigned int i = SetStarts[set]; i < SetStarts[set + 1]; ++i) {
            const std::string_view syllable(Syllables[SetSyllables[i]]);
            m_readings[std::size_t(set)].push_back(syllable);
            m_firstLetters[std::size_t(set)] |= 1u << (syllable.front() - 'a');
            for (const char letter : syllable)
                m_letters[std::size_t(set)] |= 1u << (letter - 'a');
        }
    }
    m_setsStartingWith.resize(26);
    for (int set = 1; set < SetCount; ++set)
        for (int letter = 0; letter < 26; ++letter)
            if (m_firstLetters[std::size_t(set)] & (1u << letter))
                m_setsStartingWith[std::size_t(letter)].push_back(quint16(set));
    m_charactersStartingWith.assign(26, std::vector<quint64>(0x10000 / 64, 0));
    // Each pass clears the lowest set bit, and countr_zero gives that bit's letter. For example,
    // code point 0x957F goes to word 0x255, bit 63.
    for (char32_t c = 0; c < 0x10000; ++c)
        for (quint32 letters = m_firstLetters[m_basicPlane[c]]; letters != 0; letters &= letters - 1)
            m_charactersStartingWith[std::size_t(std::countr_zero(letters))][c >> 6] |= quint64(1) << (c & 63);
}

quint16 PinyinTable::OutsideBasicPlane(char32_t codePoint) const
{
    using namespace data;
    const Character* end = Characters + CharacterCount;
    const Character* found = std::lower_bound(Characters, end, codePoint,
                                              [](const Character& c, char32_t cp) { return c.codePoint < cp; });
    // Gives set 0 when the code point is absent.
    return found != end && found->codePoint == codePoint ? found->readingSet : 0;
}

} // namespace selvaro::pinyin
