#include "csv/CsvEncoding.h"

#include "csv/CsvFileOpen.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

namespace selvaro {

QString csvEncodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Gbk:
        return QStringLiteral("GBK");
    case CsvEncoding::Gb18030:
        return QStringLiteral("GB18030");
    case CsvEncoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

Result<CsvEncoding> csvEncodingFromName(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("utf-8") || key == QLatin1String("utf8"))
        return CsvEncoding::Utf8;
    if (key == QLatin1String("gbk") || key == QLatin1String("cp936"))
        return CsvEncoding::Gbk;
    if (key == QLatin1String("gb18030"))
        return CsvEncoding::Gb18030;
    return Failure{EINVAL, QStringLiteral("不认识的编码 “%1”（可用：UTF-8、GBK、GB18030）").arg(name)};
}

Result<CsvEncoding> DetectCsvEncoding(const QString& filePath)
{
    QFile file;
    if (Status opened = OpenCsvFile(file, filePath); !opened)
        return opened.failure();
    const QByteArray start = file.peek(3);
    if (start == QByteArrayLiteral("\xEF\xBB\xBF"))
        return CsvEncoding::Utf8;
    // The whole file, line by line: a Chinese character far down in a GB18030
    // file is what tells it apart from UTF-8. A file whose lines with other
    // than ASCII are mostly valid UTF-8 is UTF-8 even where one line is not
    // (pasted from elsewhere): read as UTF-8 that line is refused with its
    // place, where read as GB18030 every other line would turn to nonsense.
    // The preview lets the operator choose otherwise.
    qint64 utf8Lines = 0;
    qint64 otherLines = 0;
    const auto judge = [&](QByteArrayView line) {
        if (std::none_of(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
            return;
        ++(line.isValidUtf8() ? utf8Lines : otherLines);
    };
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QByteArray carried;
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return Failure{EIO, QStringLiteral("无法读取文件 “%1”（%2）").arg(filePath, file.errorString())};
        if (read == 0)
            break;
        // No UTF-8 or GB18030 character holds a line feed.
        QByteArrayView piece(chunk.constData(), read);
        for (qsizetype end; (end = piece.indexOf('\n')) >= 0; piece = piece.sliced(end + 1)) {
            if (carried.isEmpty()) {
                judge(piece.first(end));
            } else {
                carried.append(piece.first(end));
                judge(carried);
                carried.clear();
            }
        }
        carried.append(piece);
    }
    judge(carried);
    return otherLines == 0 || utf8Lines > otherLines ? CsvEncoding::Utf8 : CsvEncoding::Gb18030;
}

namespace {

// The length of the character a lead byte starts (1 for anything else; an
// invalid lead fails the check once its bytes are there).
qsizetype sequenceLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

bool Utf8Check::feed(QByteArrayView bytes)
{
    if (!m_pending.isEmpty()) {
        // First the character the previous piece cut short.
        const qsizetype length = sequenceLength(static_cast<unsigned char>(m_pending[0]));
        const qsizetype missing = std::min(length - m_pending.size(), bytes.size());
        m_pending.append(bytes.first(missing));
        bytes = bytes.sliced(missing);
        if (m_pending.size() < length)
            return true; // a piece shorter than the rest of one character
        const bool valid = check(m_pending);
        m_pending.clear();
        if (!valid)
            return false;
    }
    // A character cut at the end of this piece waits for the next one; the
    // rest is checked where it lies, without a copy.
    qsizetype whole = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        if (sequenceLength(byte) > back)
            whole = bytes.size() - back;
        break;
    }
    m_pending = bytes.sliced(whole).toByteArray();
    return check(bytes.first(whole));
}

bool Utf8Check::finish()
{
    // Only the start of a character cut short is ever left waiting.
    const bool valid = m_pending.isEmpty();
    m_pending.clear();
    return valid;
}

qsizetype Utf8Check::firstInvalidLine(QByteArrayView bytes)
{
    // No UTF-8 character holds a line feed, so lines can be checked alone.
    qsizetype line = 0;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (!check(bytes.sliced(start, end - start)))
            return line;
        start = end + 1;
    }
    return line;
}

bool Utf8Check::check(QByteArrayView bytes)
{
    // Qt's own validation, the rules its UTF-8 decoder applies (no overlong
    // forms, no surrogates, nothing above U+10FFFF), without decoding.
    return bytes.isValidUtf8();
}

} // namespace selvaro
