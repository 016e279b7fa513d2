#pragma once

#include "common/Result.h"
#include "catalog/StoredValue.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace selvaro {

// A prepared statement, finalized when it goes. Its owner (the catalog
// connection's statement cache) lets it go before the connection closes.
class SqliteStatement
{
public:
    SqliteStatement() = default;

    // Prepared for reuse; on failure the handle holds SQLite's error.
    static Result<SqliteStatement> prepare(sqlite3* handle, std::string_view sql, const QString& filePath);

    sqlite3_stmt* get() const { return m_statement.get(); }
    explicit operator bool() const { return bool(m_statement); }

private:
    struct Finalize
    {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
};

// Binds the parameters of one run, left to right. The first failure (a value
// too big, say) is kept and reported when the statement would run.
class Binder
{
public:
    explicit Binder(sqlite3_stmt* statement) : m_statement(statement) {}

    // A text as the operator sees it; a null QString binds as empty text, the
    // way the catalog has always stored empty boxes.
    Binder& text(const QString& value);
    Binder& number(qint64 value);
    Binder& value(const StoredValue& value);
    // UTF-8 bytes stored as text exactly as they are; nullopt binds NULL.
    Binder& utf8(std::optional<std::string_view> text);

    int code() const { return m_code; }

private:
    Binder& check(int code);

    sqlite3_stmt* m_statement;
    int m_index = 1;
    int m_code = 0;
};

// A column's stored bytes as text; NULL reads as no bytes.
std::string_view columnBytes(sqlite3_stmt* statement, int column);

// UTF-8 bytes as text, every character kept, a leading U+FEFF included.
QString textFromUtf8(std::string_view bytes);

// A column as text; NULL reads as empty text. Every character is kept,
// including a byte-order mark at the start.
QString columnText(sqlite3_stmt* statement, int column);

// A column exactly as stored.
StoredValue columnValue(sqlite3_stmt* statement, int column);

// An identifier quoted for SQL, so that any name (from another program's
// table) is only ever a name.
QString quotedIdentifier(const QString& name);

} // namespace selvaro
