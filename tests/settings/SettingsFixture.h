#pragma once

// Helpers shared by the settings-file tests: raw bytes in and out of real
// files, and the code page 936 bytes of the names the tables use.

#include "tests/support/ActAsOrdinaryUser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>


// Code page 936 bytes, kept as separate literals so that a hex escape never
// swallows the letter after it.
#define GBK_SHEZHI "\xC9\xE8\xD6\xC3"     // 设置
#define GBK_ZHONG "\xD6\xD0"              // 中
#define GBK_YI "\x81\x5D"                 // 乚: its trail byte is "]"
#define GBK_SHANG "\x81\x41"              // 丄: trail byte "A"
#define GBK_JIA "\x81\x61"                // 乤: trail byte "a", else as 丄
#define GBK_FUWUQI "\xB7\xFE\xCE\xF1\xC6\xF7" // 服务器
#define GBK_TUPIAN "\xCD\xBC\xC6\xAC"     // 图片
#define GBK_EURO "\x80"                   // €
// The same names in UTF-8, and the byte-order mark an editor may put first.
#define UTF8_BOM "\xEF\xBB\xBF"
#define UTF8_SHEZHI "\xE8\xAE\xBE\xE7\xBD\xAE"            // 设置
#define UTF8_FUWUQI "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8" // 服务器
#define UTF8_YI "\xE4\xB9\x9A"                        // 乚

namespace selvaro::test {

// A byte literal whole, embedded NULs included.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// `text` as a UTF-16 file with its byte-order mark, little- or big-endian.
inline QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace selvaro::test
