/*
 * Reads the key and text of each tEXt chunk of a PNG held in memory, walking its chunks one after
 * another from the eight-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data
 * and a 4-byte check sum, so it takes 12 bytes plus its length. The walk stops at the first pixel
 * data or at a chunk that runs past the end of the bytes.
 */
#include "thumbnails/PngTexts.h"

#include <zlib.h>

namespace selvaro {

namespace {

constexpr QByteArrayView Signature("\x89PNG\r\n\x1a\n", 8);

quint32 Crc(QByteArrayView bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

quint32 BigEndianAt(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

} // namespace

std::map<QByteArray, QByteArray> PngTexts(QByteArrayView png)
{
    std::map<QByteArray, QByteArray> texts;
    if (!png.startsWith(Signature))
        return texts;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        // Held as 64 bits, so a length near 2^32 cannot overflow the comparison below.
        const qint64 length = BigEndianAt(png, at);
        if (length > png.size() - at - 12)
            break;
        const QByteArrayView typeAndData = png.sliced(at + 4, 4 + length);
        if (typeAndData.startsWith("IDAT"))
            break;
        // The check sum covers the type and the data, not the length.
        if (typeAndData.startsWith("tEXt") && Crc(typeAndData) == BigEndianAt(png, at + 8 + length)) {
            const QByteArrayView data = typeAndData.sliced(4);
            const qsizetype zero = data.indexOf('\0');
            // A chunk with no zero byte (-1) or an empty key (0) is skipped; on a repeated key
            // emplace keeps the first text.
            if (zero > 0)
                texts.emplace(data.first(zero).toByteArray(), data.sliced(zero + 1).toByteArray());
        }
        at += 12 + length;
    }
    return texts;
}

} // namespace selvaro
