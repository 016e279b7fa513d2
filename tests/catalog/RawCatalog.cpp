/*
 * Gives tests a direct SQLite connection to a catalog file, opened read-write (creating the file
 * if needed) in the constructor and closed in the destructor. exec and tryExec pass SQL text to
 * sqlite3_exec, rows turns each result row of one statement into strings, single keeps its first
 * cell, and insert binds values into a fixed INSERT on mov. readRows, openDescriptors and
 * fileBytes need no RawCatalog and each reach the file on their own.
 */
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

namespace selvaro::test {

RawCatalog::RawCatalog(const QString& filePath)
{
    const int code = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // qFatal aborts the whole process, so a catalog that cannot be opened ends the test run, not
    // just one test.
    if (code != SQLITE_OK)
        qFatal("cannot open %s: %s", qPrintable(filePath), sqlite3_errmsg(m_handle));
}

RawCatalog::~RawCatalog()
{
    sqlite3_close_v2(m_handle);
}

int RawCatalog::tryExec(const QString& sql)
{
    // sqlite3_exec runs each statement of the text in turn and stops at the first error; with no
    // callback, result rows are dropped.
    return sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void RawCatalog::exec(const QString& sql)
{
    if (tryExec(sql) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_handle));
}

QList<QStringList> RawCatalog::rows(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of sql is prepared.
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_handle));
    QList<QStringList> result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // sqlite3_column_text gives null for a NULL value, which keeps "<NULL>" apart from an
            // empty text; other types come back as text, an integer 40 as "40".
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.append(text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column))
                            : QStringLiteral("<NULL>"));
        }
        result.append(row);
    }
    sqlite3_finalize(statement);
    return result;
}

QString RawCatalog::single(const QString& sql)
{
    const QList<QStringList> all = rows(sql);
    return all.isEmpty() || all.first().isEmpty() ? QString() : all.first().first();
}

void RawCatalog::insert(const QList<std::optional<QString>>& values)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(m_handle,
                       "INSERT INTO mov (type, ul, name, man, page, date, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &statement, nullptr);
    // SQLite parameters count from 1, so values[0] fills type and values[6] fills note; a
    // parameter left unbound stays NULL.
    for (int i = 0; i < values.size(); ++i) {
        if (values[i]) {
            const QByteArray utf8 = values[i]->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed at the end of
            // this block, before the step.
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(statement, i + 1);
        }
    }
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("insert: %s", sqlite3_errmsg(m_handle));
    sqlite3_finalize(statement);
}

QList<QStringList> readRows(const QString& filePath, const QString& sql, QString* error)
{
    QList<QStringList> result;
    sqlite3* handle = nullptr;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr);
    // code starts as the open or prepare result, so a failure there skips the loop; the file
    // counts as read only when stepping reached SQLITE_DONE.
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(statement);
        if (code != SQLITE_ROW)
            break;
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.append(text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column))
                            : QStringLiteral("<NULL>"));
        }
        result.append(row);
    }
    const bool read = code == SQLITE_DONE;
    if (error)
        *error = read ? QString() : QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
    sqlite3_finalize(statement);
    sqlite3_close_v2(handle);
    return read ? result : QList<QStringList>();
}

int openDescriptors(const QString& filePath)
{
    const QString target = QFileInfo(filePath).canonicalFilePath();
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& link : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (!target.isEmpty() && link.symLinkTarget() == target)
            ++count;
    return count;
}

QByteArray fileBytes(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace selvaro::test
