#include "check/TitleKey.h"

namespace selvaro {

QString LooseTitleKey(const QString& title)
{
    QString key;
    key.reserve(title.size());
    bool halfWidth = false;
    for (const QChar c : title) {
        if (c.isSpace())
            continue; // also the ideographic space U+3000 and no-break spaces
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            // Full-width ASCII: the same letters shifted by 0xFEE0.
            const char16_t ascii = char16_t(u - 0xFEE0);
            key.append(QChar(ascii >= u'A' && ascii <= u'Z' ? ascii + 32 : ascii));
        } else if (u >= 0xFF5F && u <= 0xFFEF) {
            // Half-width katakana and Hangul, full-width signs: their
            // compatibility form is the other width.
            key.append(QString(c).normalized(QString::NormalizationForm_KC));
            halfWidth = true;
        } else if (u >= u'A' && u <= u'Z') {
            key.append(QChar(char16_t(u + 32)));
        } else {
            key.append(c);
        }
    }
    // A half-width kana and its separate voiced mark make one full-width kana.
    return halfWidth ? key.normalized(QString::NormalizationForm_C) : key;
}

} // namespace selvaro
