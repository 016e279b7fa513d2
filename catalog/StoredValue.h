#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace selvaro {

// One value exactly as the catalog stores it: its storage class and its
// bytes. Copying rows through StoredValue keeps NULLs, numbers, BLOBs and
// text that is not valid UTF-8 byte for byte.
struct StoredValue
{
    enum class Type { Null, Integer, Real, Text, Blob };

    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // Text: the stored UTF-8 bytes; Blob: the bytes

    static StoredValue null() { return {}; }
    static StoredValue number(qint64 value) { return {Type::Integer, value, 0, {}}; }
    static StoredValue text(const QString& value) { return {Type::Text, 0, 0, value.toUtf8()}; }
    static StoredValue blob(QByteArray value) { return {Type::Blob, 0, 0, std::move(value)}; }

    // The value as the editor shows it: NULL as empty text, numbers in
    // SQLite's own spelling of them.
    QString toText() const;

    bool operator==(const StoredValue&) const = default;
};

// One row: its real row id (whatever columns the table declares) and its
// values in the order of the columns they belong to.
struct StoredRow
{
    qint64 rowid = 0;
    std::vector<StoredValue> values;

    bool operator==(const StoredRow&) const = default;
};

} // namespace selvaro
