#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace selvaro::test {

// A catalog file reached through SQLite directly, not through the store: to
// lay fixtures (NULLs, extra columns, odd schemas) and to see what the store
// really wrote.
class RawCatalog
{
public:
    explicit RawCatalog(const QString& filePath);
    ~RawCatalog();
    RawCatalog(const RawCatalog&) = delete;
    RawCatalog& operator=(const RawCatalog&) = delete;

    // Runs statements; fails the test on an error.
    void exec(const QString& sql);
    // Runs statements; the SQLite result code.
    int tryExec(const QString& sql);
    // Every row of a query, NULL shown as "<NULL>".
    QList<QStringList> rows(const QString& sql);
    QString single(const QString& sql);

    // A row of mov with one bound text per column (nullopt for NULL).
    void insert(const QList<std::optional<QString>>& values);

    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

// The standard table mov, seven texts per movie.
inline constexpr char MovTable[] =
    "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT)";

// Every row of mov, all columns, in table order, for comparing before and after.
inline constexpr char WholeTable[] = "SELECT rowid, * FROM mov ORDER BY rowid";

QByteArray fileBytes(const QString& filePath);

// Every row of `sql` on a file opened read-only, as another program reads it
// without waiting for any lock; NULL shown as "<NULL>". Empty with `error`
// set when the file cannot be read.
QList<QStringList> readRows(const QString& filePath, const QString& sql, QString* error = nullptr);

// How many of this process's open file descriptors refer to filePath.
int openDescriptors(const QString& filePath);

} // namespace selvaro::test
