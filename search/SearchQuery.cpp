#include "SearchQuery.h"

#include "TextFolding.h"

namespace selvaro::search {

SearchQuery::SearchQuery(const QString& typed)
{
    std::vector<char32_t> folded;
    folded.reserve(std::size_t(typed.size()));
    AppendFolded(typed, folded);
    Word word;
    const auto finish = [&] {
        if (word.text.empty())
            return;
        for (const char32_t c : word.text) {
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

} // namespace selvaro::search
