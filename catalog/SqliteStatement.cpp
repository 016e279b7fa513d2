/*
 * Wraps SQLite's prepared statements and the values going in and out of them. prepare hands a
 * statement to a unique_ptr that finalizes it, and Binder binds one run's parameters left to
 * right, keeping the first error code. The column readers turn results into raw bytes, Qt text or
 * a StoredValue that keeps the storage class. textFromUtf8 is the single path from UTF-8 to
 * QString for columnText and StoredValue::toText, and it keeps a leading byte-order mark.
 */
#include "catalog/SqliteStatement.h"

#include "catalog/SqliteFailure.h"

#include <QStringDecoder>

#include <sqlite3.h>

#include <vector>

namespace selvaro {

void SqliteStatement::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

Result<SqliteStatement> SqliteStatement::prepare(sqlite3* handle, std::string_view sql, const QString& filePath)
{
    sqlite3_stmt* raw = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused; the length is
    // passed, so the SQL needs no terminating NUL.
    if (sqlite3_prepare_v3(handle, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr)
        != SQLITE_OK) {
        // Finalizing a null statement is a harmless no-op in SQLite.
        sqlite3_finalize(raw);
        return catalogFailure(filePath, handle);
    }
    SqliteStatement statement;
    statement.m_statement.reset(raw);
    return statement;
}

Binder& Binder::check(int code)
{
    // Only the first failure is kept. The index still moves on, so later parameters land in their
    // own places. Example: parameter 1 gives SQLITE_TOOBIG and parameter 2 gives SQLITE_OK, so
    // code() stays SQLITE_TOOBIG.
    if (m_code == SQLITE_OK)
        m_code = code;
    ++m_index;
    return *this;
}

Binder& Binder::text(const QString& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this returns.
    const QByteArray utf8 = value.toUtf8();
    // constData() of an empty array is "", never null, so it binds as text.
    return check(sqlite3_bind_text64(m_statement, m_index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8));
}

Binder& Binder::number(qint64 value)
{
    return check(sqlite3_bind_int64(m_statement, m_index, value));
}

Binder& Binder::value(const StoredValue& value)
{
    switch (value.type) {
    case StoredValue::Type::Null:
        return check(sqlite3_bind_null(m_statement, m_index));
    case StoredValue::Type::Integer:
        return check(sqlite3_bind_int64(m_statement, m_index, value.integer));
    case StoredValue::Type::Real:
        return check(sqlite3_bind_double(m_statement, m_index, value.real));
    case StoredValue::Type::Text:
        // Text is bound from its stored bytes as they are, valid UTF-8 or not.
        return check(sqlite3_bind_text64(m_statement, m_index, value.bytes.constData(),
                                         sqlite3_uint64(value.bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    case StoredValue::Type::Blob:
        return check(sqlite3_bind_blob64(m_statement, m_index, value.bytes.constData(),
                                         sqlite3_uint64(value.bytes.size()), SQLITE_TRANSIENT));
    }
    // This is reached only by a type outside the enum, which then fails the run.
    return check(SQLITE_MISUSE);
}

Binder& Binder::utf8(std::optional<std::string_view> text)
{
    if (!text)
        return check(sqlite3_bind_null(m_statement, m_index));
    // data() of an empty view may be null, which would bind NULL.
    return check(sqlite3_bind_text64(m_statement, m_index, text->empty() ? "" : text->data(),
                                     sqlite3_uint64(text->size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::string_view columnBytes(sqlite3_stmt* statement, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes so the count matches the text
    // pointer; a NULL column gives a null pointer and so an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}

QString textFromUtf8(std::string_view bytes)
{
    // Empty input gives an empty, non-null QString without touching the decoder.
    if (bytes.empty())
        return QStringLiteral("");
    // QString::fromUtf8 drops a leading byte-order mark; in a title it is a
    // character like any other, and the title must be found by it again.
    // Decoded into one reused buffer, then copied once at its size:
    // fromUtf8 leaves room for as many UTF-16 units as there were bytes,
    // three times a Chinese title's need, and a listing keeps its strings.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // thread_local gives each thread its own decoder and buffer. Stateless keeps a partial
    // sequence from carrying over between calls. The buffer only ever grows.
    thread_local std::vector<QChar> buffer;
    const qsizetype size = qsizetype(bytes.size());
    const std::size_t room = std::size_t(decoder.requiredSpace(size));
    if (buffer.size() < room)
        buffer.resize(room);
    const QChar* end = decoder.appendToBuffer(buffer.data(), QByteArrayView(bytes.data(), size));
    // Example: four Chinese characters are 12 bytes; they decode to 4 QChars, and only those 4 are
    // copied into the result.
    return QString(buffer.data(), end - buffer.data());
}

QString columnText(sqlite3_stmt* statement, int column)
{
    return textFromUtf8(columnBytes(statement, column));
}

StoredValue columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return StoredValue::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return StoredValue{StoredValue::Type::Real, 0, sqlite3_column_double(statement, column), {}};
    case SQLITE_TEXT: {
        const std::string_view bytes = columnBytes(statement, column);
        // The bytes are copied as stored, not decoded, so invalid UTF-8 survives a round trip.
        return StoredValue{StoredValue::Type::Text, 0, 0, QByteArray(bytes.data(), qsizetype(bytes.size()))};
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return StoredValue::blob(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return StoredValue::null();
    }
}

QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    // Each inner quote is doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString StoredValue::toText() const
{
    switch (type) {
    case Type::Null:
        return QStringLiteral("");
    case Type::Integer:
        return QString::number(integer);
    case Type::Real: {
        // SQLite's own text for the number, as a TEXT column read would show.
        char* printed = sqlite3_mprintf("%!.15g", real);
        const QString text = QString::fromUtf8(printed);
        sqlite3_free(printed);
        return text;
    }
    case Type::Text:
    case Type::Blob:
        // A blob is shown by decoding its bytes as UTF-8.
        return textFromUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    return QString();
}

} // namespace selvaro
