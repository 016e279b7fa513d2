/*
 * Chooses and applies the byte encoding of a profile file: a UTF-8 byte-order mark followed by
 * valid UTF-8 means UTF-8, and anything else means code page 936. A UTF-16 file is turned into
 * UTF-8 working bytes behind a mark, which DetectProfileEncoding then reads as UTF-8. It is turned
 * back only after a round trip has proved lossless. CharacterLength lets every byte scan step over
 * whole characters in either encoding.
 */
#include "settings/ProfileEncoding.h"

#include "settings/CodePage936.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace selvaro {

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

qsizetype ByteOrderMarkSize(QByteArrayView file)
{
    return file.startsWith(QByteArrayView(Utf8Mark, 3)) ? 3 : 0;
}

ProfileEncoding DetectProfileEncoding(QByteArrayView file)
{
    const qsizetype mark = ByteOrderMarkSize(file);
    if (mark == 0)
        return ProfileEncoding::CodePage936;
    // Decoded only to learn whether the bytes after the mark are valid UTF-8; any error falls back
    // to code page 936.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(file.sliced(mark));
    return decoder.hasError() ? ProfileEncoding::CodePage936 : ProfileEncoding::Utf8;
}

Result<QByteArray> EncodeProfileText(QStringView text, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::CodePage936)
        return EncodeCodePage936(text);
    return text.toUtf8();
}

QString DecodeProfileText(QByteArrayView bytes, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::CodePage936)
        return DecodeCodePage936(bytes);
    return QString::fromUtf8(bytes);
}

std::optional<Utf16Profile> Utf16ProfileOf(QByteArrayView file)
{
    if (file.startsWith("\xFF\xFE"))
        return Utf16Profile{QStringConverter::Utf16LE};
    if (file.startsWith("\xFE\xFF"))
        return Utf16Profile{QStringConverter::Utf16BE};
    return std::nullopt;
}

Result<QByteArray> Utf16ToWorkingBytes(QByteArrayView file, Utf16Profile profile)
{
    QStringDecoder decoder(profile.encoding, QStringConverter::Flag::Stateless);
    // Skips the two-byte UTF-16 mark that Utf16ProfileOf has already matched.
    const QString text = decoder.decode(file.sliced(2));
    QByteArray working = QByteArray(Utf8Mark, 3) + text.toUtf8();
    // Only a file that comes back byte for byte may be worked on.
    if (decoder.hasError() || WorkingBytesToUtf16(working, profile) != file)
        return Failure{EILSEQ, QStringLiteral("设置文件的 UTF-16 内容无效")};
    return working;
}

QByteArray WorkingBytesToUtf16(QByteArrayView working, Utf16Profile profile)
{
    QStringEncoder encoder(profile.encoding, QStringConverter::Flag::Stateless);
    const QByteArray mark = profile.encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // The working bytes' own UTF-8 mark is dropped and the UTF-16 mark is put in front instead.
    return mark + QByteArray(encoder.encode(QString::fromUtf8(working.sliced(ByteOrderMarkSize(working)))));
}

qsizetype CharacterLength(QByteArrayView bytes, qsizetype at, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::CodePage936)
        return CharacterLength(bytes, at);
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // The expected length comes from the lead byte, so E4 B8 AD gives 3. A shorter run of
    // continuation bytes counts only what is there and never reads past the end. A stray
    // continuation byte used as a lead counts as 1.
    const qsizetype wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    qsizetype length = 1;
    while (length < wanted && at + length < bytes.size() && isContinuation(bytes[at + length]))
        ++length;
    return length;
}

} // namespace selvaro
