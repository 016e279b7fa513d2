#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace selvaro {

// Code page 936 (GBK): the ANSI code page of the Chinese Windows machines the
// media server runs on, and the encoding of its settings file.

// `text` as code page 936 bytes. A character the code page cannot hold fails
// with EILSEQ naming that character; it never turns into "?".
Result<QByteArray> EncodeCodePage936(QStringView text);

// Code page 936 bytes as text; bytes that form no character become U+FFFD.
QString DecodeCodePage936(QByteArrayView bytes);

// The number of bytes (1 or 2) of the character that starts at `at`: a lead
// byte (0x81-0xFE) takes the byte after it, when there is one. A trail byte
// may look like "]", "[" or an ASCII letter, so every scan steps with this.
qsizetype CharacterLength(QByteArrayView bytes, qsizetype at);

} // namespace selvaro
