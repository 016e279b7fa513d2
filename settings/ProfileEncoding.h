#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <optional>

namespace selvaro {

// The media server's settings file is in code page 936. An editor may have
// saved it as UTF-8 with a byte-order mark instead; such a file is read and
// written in UTF-8, so that no line ends up in a second encoding.
enum class ProfileEncoding { CodePage936, Utf8 };

// The UTF-8 byte-order mark a file may start with: 3 bytes, or 0 when none.
qsizetype ByteOrderMarkSize(QByteArrayView file);

// UTF-8 when the file starts with the byte-order mark and the rest is valid
// UTF-8; code page 936 otherwise (a mark before GBK bytes is only skipped).
ProfileEncoding DetectProfileEncoding(QByteArrayView file);

// `text` in the file's encoding; code page 936 refuses what it cannot hold
// (EILSEQ, naming the character).
Result<QByteArray> EncodeProfileText(QStringView text, ProfileEncoding encoding);
QString DecodeProfileText(QByteArrayView bytes, ProfileEncoding encoding);

// A file saved as UTF-16 ("Unicode" in Windows' editor, which Windows'
// profile functions read as well) is worked on as UTF-8 behind a byte-order
// mark and written back in its own UTF-16.
struct Utf16Profile
{
    QStringConverter::Encoding encoding; // Utf16LE or Utf16BE
};

// The UTF-16 of a file that starts with a UTF-16 byte-order mark.
std::optional<Utf16Profile> Utf16ProfileOf(QByteArrayView file);
// Its content as UTF-8 behind a byte-order mark; EILSEQ when it is no valid
// UTF-16, which could not be written back unchanged.
Result<QByteArray> Utf16ToWorkingBytes(QByteArrayView file, Utf16Profile profile);
// Working bytes (UTF-8 behind a byte-order mark) back in the file's UTF-16.
QByteArray WorkingBytesToUtf16(QByteArrayView working, Utf16Profile profile);

// The number of bytes of the character that starts at `at`. Every scan of
// the file steps with this, since a trail byte of code page 936 may look
// like "]", "[" or an ASCII letter.
qsizetype CharacterLength(QByteArrayView bytes, qsizetype at, ProfileEncoding encoding);

} // namespace selvaro
