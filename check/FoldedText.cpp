#include "check/FoldedText.h"

namespace selvaro {
namespace {

// Characters without case: folding leaves them as they are.
bool caseless(char16_t c)
{
    return c < u'A' || (c > u'Z' && c < u'a') || (c > u'z' && c < 0x80) // ASCII but letters
        || (c >= 0x3000 && c <= 0x30FF)                                   // CJK signs, kana
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)   // CJK ideographs
        || (c >= 0xAC00 && c <= 0xD7A3)                                   // Hangul syllables
        || (c >= 0xF900 && c <= 0xFAFF);                                  // CJK compatibility ideographs
}

} // namespace

FoldedText::FoldedText(QStringView text)
{
    m_chars.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z') {
            m_chars[i] = char16_t(c + (u'a' - u'A'));
        } else if (caseless(c)) {
            m_chars[i] = c;
        } else {
            m_other = text.toString().toCaseFolded(); // not empty, so not null
            return;
        }
    }
}

} // namespace selvaro
