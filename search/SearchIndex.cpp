#include "SearchIndex.h"

#include "PinyinTable.h"
#include "TextFolding.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace selvaro::search {

namespace {

// Ends each text, so no match runs from one text into the next. Folding
// turns this unit, which is no character, into U+FFFD wherever a text or a
// query holds it.
constexpr char16_t FieldEnd = 0xFFFF;
// A word longer than this is matched as a substring only: pinyin of more
// than this many letters finds nothing a title would hold anyway.
constexpr std::size_t LongestPinyinWord = 63;

quint32 letterBit(char32_t c)
{
    return c >= U'a' && c <= U'z' ? 1u << (c - U'a') : 0;
}

// The code point at `at`, and how many units it takes: a surrogate pair is
// one character, a lone surrogate stays as it is.
struct CodePoint
{
    char32_t value;
    int units;
};

CodePoint readAt(const char16_t* at, const char16_t* end)
{
    const char16_t unit = *at;
    if (QChar::isHighSurrogate(unit) && at + 1 != end && QChar::isLowSurrogate(at[1]))
        return {QChar::surrogateToUcs4(unit, at[1]), 2};
    return {unit, 1};
}

// Whether `text` holds the word's units at a place where its characters
// begin and end: half of a surrogate pair is not a character of its own.
bool holdsUnits(const char16_t* text, const char16_t* end, const std::vector<char16_t>& units)
{
    const bool mayCutPair = QChar::isLowSurrogate(units.front()) || QChar::isHighSurrogate(units.back());
    for (const char16_t* from = text;;) {
        const char16_t* found = std::search(from, end, units.begin(), units.end());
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

// Whether `text` (one movie's texts) holds the word, reading every character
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
        for (const char16_t* at = start; at != end && reach != 0 && *at != FieldEnd;) {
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

void SearchIndex::Reserve(std::size_t movies, std::size_t characters)
{
    m_starts.reserve(m_starts.size() + movies);
    m_letters.reserve(m_letters.size() + movies);
    m_initials.reserve(m_initials.size() + movies);
    // Each text ends with FieldEnd.
    m_texts.reserve(m_texts.size() + characters + 4 * movies);
}

void SearchIndex::Add(QStringView type, QStringView title, QStringView actors, QStringView date)
{
    const pinyin::PinyinTable& table = pinyin::PinyinTable::Instance();
    quint32 letters = 0;
    quint32 initials = 0;
    for (const QStringView text : {title, actors, type, date}) {
        const std::size_t begin = m_texts.size();
        AppendFolded(text, m_texts);
        const char16_t* const end = m_texts.data() + m_texts.size();
        for (const char16_t* at = m_texts.data() + begin; at != end;) {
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
            }
        }
        m_texts.push_back(FieldEnd);
    }
    m_letters.push_back(letters);
    m_initials.push_back(initials);
    m_starts.push_back(quint32(m_texts.size()));
}

bool SearchIndex::MatchesWord(int movie, const SearchQuery::Word& word) const
{
    if ((word.letters & ~m_letters[std::size_t(movie)]) != 0)
        return false;
    // One letter: any text holding it or a reading starting with it.
    if (word.text.size() == 1 && word.letters != 0)
        return (m_initials[std::size_t(movie)] & word.letters) != 0;
    const char16_t* text = m_texts.data() + m_starts[std::size_t(movie)];
    const char16_t* end = m_texts.data() + m_starts[std::size_t(movie) + 1];
    // Without letters, or too long for pinyin, only the word itself can match.
    if (word.letters == 0 || word.text.size() > LongestPinyinWord)
        return holdsUnits(text, end, word.units);
    return matchesByPinyin(text, end, word.text);
}

bool SearchIndex::Matches(int movie, const SearchQuery& query) const
{
    for (const SearchQuery::Word& word : query.Words())
        if (!MatchesWord(movie, word))
            return false;
    return true;
}

std::vector<int> SearchIndex::Matching(const SearchQuery& query, const std::vector<int>* within) const
{
    std::vector<int> found;
    if (within != nullptr) {
        for (const int movie : *within)
            if (movie >= 0 && movie < Size() && Matches(movie, query))
                found.push_back(movie);
        return found;
    }
    for (int movie = 0; movie < Size(); ++movie)
        if (Matches(movie, query))
            found.push_back(movie);
    return found;
}

} // namespace selvaro::search
