#include "settings/CodePage936.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace selvaro {

namespace {

// ICU's "GBK" is Windows' table for code page 936, the euro sign at 0x80
// included. GB18030 would not do: it holds every character, so it never
// reports one that the media server's code page cannot read.
constexpr char CodecName[] = "GBK";

constexpr auto CodecFlags = QStringConverter::Flag::Stateless;

// The first character of `text` that the code page cannot hold; a surrogate
// pair counts as one character.
QStringView firstUnencodable(QStringView text)
{
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length =
            (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView character = text.sliced(at, length);
        QStringEncoder encoder(CodecName, CodecFlags);
        const QByteArray bytes = encoder.encode(character); // encodes only when kept
        if (encoder.hasError())
            return character;
        at += length;
    }
    return {};
}

QString describeCharacter(QStringView character)
{
    if (character.isEmpty())
        return QStringLiteral("某个字符");
    const char32_t codePoint = character.size() == 2
        ? QChar::surrogateToUcs4(character[0], character[1])
        : character[0].unicode();
    const QString hex = QString::number(codePoint, 16).toUpper().rightJustified(4, u'0');
    if (character.size() == 1 && character[0].isSurrogate())
        return QStringLiteral("U+%1").arg(hex);
    return QStringLiteral("“%1”(U+%2)").arg(character.toString(), hex);
}

} // namespace

Result<QByteArray> EncodeCodePage936(QStringView text)
{
    QStringEncoder encoder(CodecName, CodecFlags);
    if (!encoder.isValid())
        return Failure{ENOTSUP, QStringLiteral("本机没有代码页 936 (GBK) 的转换器")};
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        return Failure{EILSEQ,
                       QStringLiteral("字符%1无法以代码页 936 (GBK) 保存").arg(describeCharacter(firstUnencodable(text)))};
    }
    return bytes;
}

QString DecodeCodePage936(QByteArrayView bytes)
{
    QStringDecoder decoder(CodecName, CodecFlags);
    if (!decoder.isValid())
        return {};
    return decoder.decode(bytes);
}

qsizetype CharacterLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const bool lead = byte >= 0x81 && byte <= 0xFE;
    return (lead && at + 1 < bytes.size()) ? 2 : 1;
}

} // namespace selvaro
