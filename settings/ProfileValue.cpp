/*
 * Prepares stored values for the reader: one pair of quotes comes off, then the value is cut at a
 * byte width.
 */
#include "settings/ProfileValue.h"


namespace selvaro {

QByteArrayView UnquoteValue(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QByteArrayView CutToWidth(QByteArrayView value, qsizetype maxBytes, ProfileEncoding encoding)
{
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype length = CharacterLength(value, at, encoding);
        // For "a中文" in code page 936 with maxBytes 3: 1 + 2 bytes fit, and the next 2 would reach
        // 5, so "a中" is kept.
        if (at + length > maxBytes)
            break;
        at += length;
    }
    return value.first(at);
}

} // namespace selvaro
