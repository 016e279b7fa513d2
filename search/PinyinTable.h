#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

namespace selvaro::pinyin {

// Every toneless pinyin reading of the Chinese characters, as the build
// generated them from the Unihan data: 长 reads "chang" and "zhang". A
// character's readings form a reading set, shared by every character that
// reads the same; set 0 has no reading.
class PinyinTable
{
public:
    static const PinyinTable& Instance();

    quint16 ReadingSet(char32_t codePoint) const
    {
        return codePoint < 0x10000 ? m_basicPlane[codePoint] : OutsideBasicPlane(codePoint);
    }
    // Sets are numbered from 0 to ReadingSetCount() - 1.
    std::size_t ReadingSetCount() const { return m_readings.size(); }
    const std::vector<std::string_view>& Readings(quint16 set) const { return m_readings[set]; }
    // Bit i set: a reading of the set contains the letter 'a' + i.
    quint32 Letters(quint16 set) const { return m_letters[set]; }
    // Bit i set: a reading of the set starts with the letter 'a' + i.
    quint32 FirstLetters(quint16 set) const { return m_firstLetters[set]; }
    // The sets with a reading that starts with `letter` ('a' to 'z').
    const std::vector<quint16>& SetsStartingWith(char32_t letter) const { return m_setsStartingWith[letter - U'a']; }
    // Bit c of word c / 64 set: the character c of the Basic Multilingual
    // Plane has a reading that starts with `letter` ('a' to 'z').
    const std::vector<quint64>& CharactersStartingWith(char32_t letter) const
    {
        return m_charactersStartingWith[letter - U'a'];
    }

private:
    PinyinTable();
    quint16 OutsideBasicPlane(char32_t codePoint) const;

    std::vector<quint16> m_basicPlane;
    std::vector<std::vector<std::string_view>> m_readings;
    std::vector<quint32> m_letters;
    std::vector<quint32> m_firstLetters;
    std::vector<std::vector<quint16>> m_setsStartingWith;
    std::vector<std::vector<quint64>> m_charactersStartingWith;
};

} // namespace selvaro::pinyin
