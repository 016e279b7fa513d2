#pragma once

#include "csv/CsvEncoding.h"
#include "csv/CsvReader.h"
#include "common/Result.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringList>

namespace selvaro {

// Turns records into CSV bytes (RFC 4180: every text in quotes, a quote
// doubled, line breaks inside kept, records ended by CR LF). A NULL is an
// empty field without quotes, an empty text "" - ReadCsv tells them apart.
// UTF-8 output starts with a byte-order mark. A character GBK cannot hold, and
// a NUL character, are refused naming the record and the character: nothing
// is ever written as "?".
class CsvWriter
{
public:
    explicit CsvWriter(CsvEncoding encoding);

    bool isValid() const;

    // `number` names the record in messages ("第 N 条记录"); the header's names name the columns.
    Status write(qint64 number, const CsvRecord& fields);
    Status writeHeader(const QStringList& names);

    // The bytes written so far and not yet taken.
    QByteArray take();
    qsizetype pending() const { return m_bytes.size(); }

private:
    Status appendField(qint64 number, qsizetype column, const QString& text);
    QString columnName(qsizetype column) const;

    CsvEncoding m_encoding;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
    QByteArray m_quoted;
    QStringList m_names;
};

} // namespace selvaro
