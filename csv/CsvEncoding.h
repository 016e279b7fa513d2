#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace selvaro {

// How the text of a CSV file is encoded. Files written here are UTF-8 with a
// byte-order mark (what spreadsheet programs on Chinese Windows open
// correctly) or, on request, GBK. Files read may also be GB18030, which holds
// GBK and every other character.
enum class CsvEncoding { Utf8, Gbk, Gb18030 };

// The name shown to the operator and accepted by --encoding.
QString csvEncodingName(CsvEncoding encoding);

// Parses "utf-8", "gbk", "gb18030" (any case, "utf8" too).
Result<CsvEncoding> csvEncodingFromName(const QString& name);

// The encoding of a CSV file: a UTF-8 byte-order mark, else UTF-8 when every
// line (or most lines) with other than ASCII is valid UTF-8, else GB18030.
Result<CsvEncoding> DetectCsvEncoding(const QString& filePath);

// Strict UTF-8 validation of a file read piece by piece.
class Utf8Check
{
public:
    bool feed(QByteArrayView bytes); // false once invalid
    bool finish();                   // false when the file ends inside a character

    // Which line (0-based) of `bytes` holds the first invalid character.
    static qsizetype firstInvalidLine(QByteArrayView bytes);

private:
    static bool check(QByteArrayView bytes);
    QByteArray m_pending;
};

} // namespace selvaro
