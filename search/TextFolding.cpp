/*
 * Folds UTF-16 text for comparison, either into whole code points or unit by unit.
 */
#include "search/TextFolding.h"

namespace selvaro::search {

void AppendFolded(QStringView text, std::vector<char32_t>& out)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate followed by a low one becomes one code point; a lone surrogate is
        // pushed as it is, since Fold leaves it unchanged.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        out.push_back(Fold(c));
    }
}

void AppendFolded(QStringView text, std::vector<char16_t>& out)
{
    const std::size_t begin = out.size();
    out.resize(begin + std::size_t(text.size()));
    char16_t* to = out.data() + begin;
    // Surrogate pairs stay whole here because Fold changes no surrogate unit.
    for (const QChar c : text)
        *to++ = char16_t(Fold(c.unicode()));
}

} // namespace selvaro::search
