// Quoting is libcsv's csv_write. GBK never uses the quote byte inside a
// character, so quoting the encoded bytes is safe for both encodings.
#include "csv/CsvWriter.h"

#include "settings/CodePage936.h"

#include <csv.h>

#include <cerrno>

namespace selvaro {

// UTF-8 is named to the encoder directly; any other encoding goes by the name csvEncodingName
// gives it, and a stateless encoder lets each field be encoded on its own.
CsvWriter::CsvWriter(CsvEncoding encoding)
    : m_encoding(encoding),
      m_encoder(encoding == CsvEncoding::Utf8 ? "UTF-8" : csvEncodingName(encoding).toLatin1().constData(),
                QStringConverter::Flag::Stateless)
{
    // The byte-order mark is the first thing in the buffer, so the first take() carries it; GBK
    // output gets none.
    if (m_encoding == CsvEncoding::Utf8)
        m_bytes.append("\xEF\xBB\xBF");
}

bool CsvWriter::isValid() const
{
    return m_encoder.isValid();
}

Status CsvWriter::appendField(qint64 number, qsizetype column, const QString& text)
{
    // A NUL is refused before encoding, naming the record and the column.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        return Failure{EILSEQ, QStringLiteral("第 %1 条记录的%2含有 NUL 字符，无法写入 CSV").arg(number).arg(columnName(column))};
    QByteArray encoded = m_encoder.encode(text);
    // The encoder is reset so the next field starts clean. EncodeCodePage936 is run only to
    // describe the character GBK cannot hold; if it succeeds anyway, a general reason is given.
    if (m_encoder.hasError()) {
        m_encoder.resetState();
        const Result<QByteArray> described = EncodeCodePage936(text);
        const QString why = described ? QStringLiteral("有字符无法以 GBK 保存") : described.failure().description;
        return Failure{EILSEQ, QStringLiteral("第 %1 条记录的%2：%3。请改用 UTF-8 导出。").arg(number).arg(columnName(column), why)};
    }
    // csv_write runs twice: first with no buffer, to learn the quoted length, then into m_quoted
    // sized to it; a"b (3 bytes) becomes "a""b" (6 bytes).
    const size_t needed = csv_write(nullptr, 0, encoded.constData(), size_t(encoded.size()));
    m_quoted.resize(qsizetype(needed));
    csv_write(m_quoted.data(), needed, encoded.constData(), size_t(encoded.size()));
    m_bytes.append(m_quoted);
    return Succeeded();
}

Status CsvWriter::write(qint64 number, const CsvRecord& fields)
{
    // Only this record's bytes are cut on failure; earlier records stay pending.
    const qsizetype start = m_bytes.size();
    for (std::size_t column = 0; column < fields.size(); ++column) {
        // The comma goes before every column but the first, NULL ones included, so {"a", NULL,
        // "b"} becomes "a",,"b" followed by CR LF.
        if (column > 0)
            m_bytes.append(',');
        if (!fields[column])
            continue;
        if (Status added = appendField(number, qsizetype(column), *fields[column]); !added) {
            m_bytes.truncate(start);
            return added;
        }
    }
    m_bytes.append("\r\n");
    return Succeeded();
}

QString CsvWriter::columnName(qsizetype column) const
{
    // Columns covered by the header are named by it; any others by their 1-based number.
    if (column < m_names.size())
        return QStringLiteral("“%1”列").arg(m_names.at(column));
    return QStringLiteral("第 %1 列").arg(column + 1);
}

Status CsvWriter::writeHeader(const QStringList& names)
{
    // The names are kept before writing, so a failure in the header itself already names its
    // column; the header counts as record 1.
    m_names = names;
    CsvRecord fields;
    fields.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        fields.emplace_back(name);
    return write(1, fields);
}

QByteArray CsvWriter::take()
{
    QByteArray bytes;
    // Swapping leaves m_bytes empty, so pending() is 0 until more is written.
    bytes.swap(m_bytes);
    return bytes;
}

} // namespace selvaro
