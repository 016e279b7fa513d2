#pragma once

#include <QStringView>

#include <vector>

namespace selvaro::search {

// What a search compares: full-width forms read as their ASCII forms, the
// ideographic space as a space, ASCII letters in lower case. Nothing else
// changes; a Chinese text compares as it is. U+FFFF, which is no character,
// reads as U+FFFD, the replacement character: the index ends each text with
// it.
constexpr char32_t Fold(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    else if (c == 0x3000)
        c = U' ';
    else if (c == 0xFFFF)
        c = 0xFFFD;
    if (c >= U'A' && c <= U'Z')
        c += 32;
    return c;
}

// Calls `found` with every code unit that folds to `folded`: itself, and
// those that Fold changes into it (upper-case and full-width forms).
template <typename Found>
void ForEachUnitFoldingTo(char32_t folded, Found&& found)
{
    if (folded < 0x10000 && Fold(folded) == folded)
        found(folded);
    const auto changed = [&](char32_t unit) {
        if (Fold(unit) == folded && unit != folded)
            found(unit);
    };
    for (char32_t unit = U'A'; unit <= U'Z'; ++unit)
        changed(unit);
    for (char32_t unit = 0xFF01; unit <= 0xFF5E; ++unit)
        changed(unit);
    changed(0x3000);
    changed(0xFFFF);
}

// A code point read from UTF-16, folded, and how many units it took: a
// surrogate pair is one character, a lone surrogate stays as it is.
struct FoldedCodePoint
{
    char32_t value;
    int units;
};

inline FoldedCodePoint ReadFolded(const char16_t* at, const char16_t* end)
{
    const char16_t unit = *at;
    if (QChar::isHighSurrogate(unit) && at + 1 != end && QChar::isLowSurrogate(at[1]))
        return {QChar::surrogateToUcs4(unit, at[1]), 2};
    return {Fold(unit), 1};
}

// The text's code points, folded; characters outside the Basic Multilingual
// Plane stay one code point each, a lone surrogate stays as it is.
void AppendFolded(QStringView text, std::vector<char32_t>& out);
// The same as UTF-16 code units: half the room; a surrogate pair stays a
// pair (folding changes no character outside the Basic Multilingual Plane).
void AppendFolded(QStringView text, std::vector<char16_t>& out);

} // namespace selvaro::search
