#include "search/WordMatcher.h"

#include "search/PinyinTable.h"
#include "search/TextFolding.h"

#include <bit>

namespace selvaro::search {

namespace {

quint32 letterBit(char32_t c)
{
    return c >= U'a' && c <= U'z' ? 1u << (c - U'a') : 0;
}

} // namespace

WordMatcher::WordMatcher(const SearchQuery::Word& word)
    : m_table(pinyin::PinyinTable::Instance()),
      m_text(word.text),
      m_units(word.units),
      m_literal(word.letters == 0 || word.text.size() > LongestPinyinWord),
      m_mayCutPair(!word.units.empty()
                   && (QChar::isLowSurrogate(word.units.front()) || QChar::isHighSurrogate(word.units.back())))
{
    if (m_text.empty())
        return;
    const auto markStart = [&](char32_t unit) { m_starts[unit >> 6] |= quint64(1) << (unit & 63); };
    if (m_literal) {
        ForEachUnitFoldingTo(m_units.front(), markStart);
        return;
    }

    for (std::size_t j = 0; j < m_text.size(); ++j) {
        const char32_t c = m_text[j];
        if (c < 0x80) {
            m_asciiPlaces[c] |= quint64(1) << j;
            continue;
        }
        auto known = m_otherPlaces.begin();
        while (known != m_otherPlaces.end() && known->first != c)
            ++known;
        if (known == m_otherPlaces.end())
            m_otherPlaces.emplace_back(c, quint64(1) << j);
        else
            known->second |= quint64(1) << j;
    }

    // Only the sets with a reading that starts with the word's letter at j
    // lead anywhere from j.
    const pinyin::PinyinTable& table = m_table;
    const std::size_t length = m_text.size();
    m_steps.assign(table.ReadingSetCount() * length, 0);
    m_nextInReading.assign(table.ReadingSetCount() * length, 0);
    for (std::size_t j = 0; j < length; ++j) {
        if (letterBit(m_text[j]) == 0)
            continue;
        for (const quint16 set : table.SetsStartingWith(m_text[j])) {
            for (const std::string_view reading : table.Readings(set)) {
                std::size_t k = 0;
                while (k < reading.size() && j + k < length && m_text[j + k] == char32_t(reading[k]))
                    ++k;
                // Any start of the reading: a whole syllable, an initial,
                // or the part typed so far.
                if (k > 0)
                    m_steps[set * length + j] |= ((quint64(1) << k) - 1) << (j + 1);
                if (j + k == length && k < reading.size())
                    m_nextInReading[set * length + j] |= letterBit(char32_t(reading[k]));
            }
        }
    }

    // A match starts with the word's first character itself, or with a
    // character that has a reading starting with its first letter. A high
    // surrogate may begin a character outside the Basic Multilingual Plane,
    // which has readings of its own: it is read whole where met.
    ForEachUnitFoldingTo(m_text.front(), markStart);
    if (letterBit(m_text.front()) != 0) {
        const std::vector<quint64>& reading = table.CharactersStartingWith(m_text.front());
        for (std::size_t at = 0; at < m_starts.size(); ++at)
            m_starts[at] |= reading[at];
    }
    for (char32_t unit = 0xD800; unit < 0xDC00; ++unit)
        markStart(unit);
}

bool WordMatcher::StartsAt(char32_t c) const
{
    if (c == m_text.front())
        return true;
    const quint32 first = letterBit(m_text.front());
    return first != 0 && (m_table.FirstLetters(m_table.ReadingSet(c)) & first) != 0;
}

quint64 WordMatcher::PlacesOf(char32_t c) const
{
    if (c < 0x80)
        return m_asciiPlaces[c];
    for (const auto& [held, places] : m_otherPlaces)
        if (held == c)
            return places;
    return 0;
}

bool WordMatcher::Matches(QStringView text) const
{
    if (m_text.empty())
        return true;
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    if (m_literal) {
        for (const char16_t* at = begin; at != end; ++at)
            if (MayStartAt(*at) && HoldsAt(begin, at, end))
                return true;
        return false;
    }
    for (const char16_t* at = begin; at != end;) {
        if (!MayStartAt(*at)) {
            ++at;
            continue;
        }
        // Starts are known exactly for every unit but a surrogate, which
        // may begin a character outside the Basic Multilingual Plane.
        if (!QChar::isSurrogate(*at)) {
            if (ReadsAt(at, end))
                return true;
            ++at;
            continue;
        }
        const FoldedCodePoint c = ReadFolded(at, end);
        if (StartsAt(c.value) && ReadsAt(at, end))
            return true;
        at += c.units;
    }
    return false;
}

// Every place of the text is a possible start, and every way on from it is
// followed to the end: where the word is read whole at the end of a
// character, the next character's own letter or the first letters of its
// readings may follow; where a reading read it whole in the middle, that
// reading's next letter may.
quint32 WordMatcher::NextLetters(QStringView text) const
{
    if (m_literal)
        return 0;
    const std::size_t length = m_text.size();
    const quint64 done = quint64(1) << length;
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    quint32 letters = 0;
    quint64 reach = 0;
    bool readWhole = false;
    while (at != end) {
        // Between matches, a unit no match may start at is passed over.
        if (reach == 0 && !readWhole && !MayStartAt(*at)) {
            ++at;
            continue;
        }
        const FoldedCodePoint here = ReadFolded(at, end);
        at += here.units;
        const quint16 set = m_table.ReadingSet(here.value);
        if (readWhole)
            letters |= letterBit(here.value) | m_table.FirstLetters(set);
        reach |= 1;
        quint64 reached = (reach & PlacesOf(here.value)) << 1;
        if (set != 0) {
            const std::size_t row = std::size_t(set) * length;
            for (quint64 left = reach; left != 0; left &= left - 1) {
                const int place = std::countr_zero(left);
                reached |= m_steps[row + std::size_t(place)];
                letters |= m_nextInReading[row + std::size_t(place)];
            }
        }
        readWhole = (reached & done) != 0;
        reach = reached & (done - 1);
    }
    return letters;
}

// Whether the word's units lie at `at`, at a place where its characters
// begin and end: half of a surrogate pair is not a character of its own.
bool WordMatcher::HoldsAt(const char16_t* text, const char16_t* at, const char16_t* end) const
{
    if (std::size_t(end - at) < m_units.size())
        return false;
    for (std::size_t i = 1; i < m_units.size(); ++i)
        if (char16_t(Fold(at[i])) != m_units[i])
            return false;
    if (!m_mayCutPair)
        return true;
    const char16_t* after = at + m_units.size();
    const bool cutsBefore = at != text && QChar::isLowSurrogate(*at) && QChar::isHighSurrogate(at[-1]);
    const bool cutsAfter = after != end && QChar::isLowSurrogate(*after) && QChar::isHighSurrogate(after[-1]);
    return !cutsBefore && !cutsAfter;
}

// Whether the word is read from `at` on, each character as itself or as the
// start of one of its readings. `reach` bit j: the first j characters of the
// word are matched up to here.
bool WordMatcher::ReadsAt(const char16_t* at, const char16_t* end) const
{
    const std::size_t length = m_text.size();
    const quint64 done = quint64(1) << length;
    quint64 reach = 1;
    while (at != end && reach != 0) {
        const FoldedCodePoint here = ReadFolded(at, end);
        at += here.units;
        quint64 reached = (reach & PlacesOf(here.value)) << 1;
        if (const quint16 set = m_table.ReadingSet(here.value); set != 0) {
            const quint64* steps = m_steps.data() + std::size_t(set) * length;
            for (quint64 left = reach; left != 0; left &= left - 1)
                reached |= steps[std::countr_zero(left)];
        }
        if (reached & done)
            return true;
        reach = reached;
    }
    return false;
}

} // namespace selvaro::search
