#include "CsvEncoding.h"

#include <QFile>
#include <QStringDecoder>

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
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{EACCES, QStringLiteral("无法打开文件 “%1”（%2）").arg(filePath, file.errorString())};
    const QByteArray start = file.peek(3);
    if (start == QByteArrayLiteral("\xEF\xBB\xBF"))
        return CsvEncoding::Utf8;
    // The whole file: a Chinese character far down in a GB18030 file is what
    // tells it apart from UTF-8. Valid UTF-8 that is really GB18030 is rare
    // enough; the preview lets the operator choose otherwise.
    Utf8Check check;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return Failure{EIO, QStringLiteral("无法读取文件 “%1”（%2）").arg(filePath, file.errorString())};
        if (read == 0)
            break;
        if (!check.feed(QByteArrayView(chunk.constData(), read)))
            return CsvEncoding::Gb18030;
    }
    return check.finish() ? CsvEncoding::Utf8 : CsvEncoding::Gb18030;
}

bool Utf8Check::feed(QByteArrayView bytes)
{
    // A character cut at the end of this piece waits for the next one.
    qsizetype whole = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (needed > back)
            whole = bytes.size() - back;
        break;
    }
    m_pending.append(bytes.first(whole));
    const bool valid = check(m_pending);
    m_pending = bytes.sliced(whole).toByteArray();
    return valid;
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
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes); // decodes only when converted
    return !decoder.hasError();
}

} // namespace selvaro
