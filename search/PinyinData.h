#pragma once

// The arrays the build generates from the Unihan readings (PinyinData.cpp in
// the build folder). Read them through PinyinTable.
namespace selvaro::pinyin::data {

struct Character
{
    unsigned int codePoint;
    unsigned short readingSet;
};

extern const char* const Syllables[];
extern const int SyllableCount;
// The syllables of reading set s are SetSyllables[SetStarts[s] .. SetStarts[s + 1]).
extern const unsigned short SetSyllables[];
extern const unsigned int SetStarts[];
extern const int SetCount;
// Sorted by code point.
extern const Character Characters[];
extern const int CharacterCount;

} // namespace selvaro::pinyin::data
