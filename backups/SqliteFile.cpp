/*
 * Wraps one SQLite connection per database file and builds whole-file copies on top of it. Open
 * hands the connection to a unique_ptr whose deleter closes it, and Execute, Number and
 * JournalMode run statements on it, turning any error into a Failure that carries the primary
 * result code. CopyDatabase drives the backup API between two such connections and retries busy or
 * locked steps until one shared deadline. CopyFileUnderReadLock first checks the journal mode,
 * then holds a read transaction for the shared lock while it reads the file in 1 MiB blocks
 * through SQLite's own file handle into a descriptor.
 */
#include "backups/SqliteFile.h"

#include "files/FileFailure.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace selvaro {

// Deleter of m_database; sqlite3_close_v2 is a no-op on null, so a connection that never opened
// can still be reset into it.
void SqliteFile::Close::operator()(sqlite3* database) const
{
    sqlite3_close_v2(database);
}

Failure SqliteFileFailure(sqlite3* database, const QString& what)
{
    // The low byte keeps only the primary result code. A null handle comes only from an open that
    // could not even allocate its connection, hence SQLITE_NOMEM with a fixed message.
    const int code = database ? sqlite3_errcode(database) & 0xff : SQLITE_NOMEM;
    const QString message = database ? QString::fromUtf8(sqlite3_errmsg(database)) : QStringLiteral("内存不足");
    return Failure{code, QStringLiteral("%1：%2").arg(what, message), FailureNumber::SqliteCode};
}

Result<SqliteFile> SqliteFile::Open(const QString& path, Mode mode, std::chrono::milliseconds busyTimeout)
{
    // Each file is used by the one thread that opened it.
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    // QFile::encodeName turns the path into the local 8-bit file-name encoding that the C API is
    // handed.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteFile file;
    // Owned before the result is checked, because a failed open still returns a handle that must
    // be closed and whose error message is read just below.
    file.m_database.reset(raw);
    if (opened != SQLITE_OK)
        return SqliteFileFailure(raw, QStringLiteral("无法打开“%1”").arg(path));
    // Extended codes are off, so callers such as CopyFileUnderReadLock can compare failure numbers
    // directly with SQLITE_BUSY and SQLITE_LOCKED.
    sqlite3_extended_result_codes(raw, 0);
    // Clamped into int: a negative timeout becomes 0, which turns the busy handler off, and
    // anything beyond INT_MAX milliseconds is cut to INT_MAX.
    sqlite3_busy_timeout(raw, int(std::clamp<qint64>(busyTimeout.count(), 0, INT_MAX)));
    return file;
}

Status SqliteFile::Execute(const char* sql) const
{
    // sqlite3_exec runs every statement of a semicolon-separated list in turn and stops at the
    // first error; with no callback, any rows are discarded.
    if (sqlite3_exec(m_database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return SqliteFileFailure(m_database.get(), QString::fromUtf8(sql));
    return Succeeded();
}

Result<qint64> SqliteFile::Number(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    // Finalizing a null statement is harmless, so this holds whether or not prepare produced one.
    if (sqlite3_prepare_v2(m_database.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteFileFailure(m_database.get(), QString::fromUtf8(sql));
    }
    const int code = sqlite3_step(statement);
    const qint64 value = code == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    // The failure is built before finalize so that it carries the step's own error message. A
    // query that yields no row (SQLITE_DONE) is a failure too, not zero.
    const Failure failure = code == SQLITE_ROW ? Failure{} : SqliteFileFailure(m_database.get(), QString::fromUtf8(sql));
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW)
        return failure;
    return value;
}

Status CopyDatabase(const SqliteFile& from, const SqliteFile& to, std::chrono::milliseconds busyTimeout,
                    const QString& what, const CopyProgress& progress)
{
    // The backup API reports its errors on the destination connection, which is why the failure is
    // read from `to`.
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        return SqliteFileFailure(to.get(), what);
    // The busy handlers of both connections wait inside each step; a lock
    // that another program takes between steps is waited for here, up to the
    // same limit.
    QDeadlineTimer deadline(busyTimeout);
    int code = SQLITE_OK;
    // Pages a step (4 MB of 4 KB pages) while the progress is told.
    int pagesAStep = progress ? 1024 : -1;
    // The smallest remaining count seen so far; -1 means no step has been counted yet.
    int leastLeft = -1;
    while (true) {
        code = sqlite3_backup_step(backup, pagesAStep);
        if (code == SQLITE_OK && pagesAStep > 0) {
            const int pages = sqlite3_backup_pagecount(backup);
            const int left = sqlite3_backup_remaining(backup);
            // More left than before: the source changed, the copy began anew.
            if (leastLeft >= 0 && left > leastLeft)
                pagesAStep = -1;
            // Example: 300 pages left, then 900 after the source changed, so pagesAStep becomes -1
            // and the rest is copied in a single step.
            leastLeft = leastLeft < 0 ? left : std::min(leastLeft, left);
            if (pages > 0)
                progress(int(qint64(pages - left) * 100 / pages));
            continue;
        }
        // SQLITE_DONE and every real error end the loop; only busy and locked are retried.
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        if (deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (code == SQLITE_DONE && progress)
        progress(100);
    // Always called, on success and on failure alike, because it frees the backup object.
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        // The step's own code: finish reports the same failure, or none for busy.
        const QString message = QString::fromUtf8(sqlite3_errstr(code));
        return Failure{code & 0xff, QStringLiteral("%1：%2").arg(what, message), FailureNumber::SqliteCode};
    }
    return Succeeded();
}

Result<QString> JournalMode(const SqliteFile& file)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.get(), "PRAGMA journal_mode", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteFileFailure(file.get(), QStringLiteral("PRAGMA journal_mode"));
    }
    const int code = sqlite3_step(statement);
    const QString mode = code == SQLITE_ROW
        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).toLower()
        : QString();
    const Failure failure = code == SQLITE_ROW ? Failure{} : SqliteFileFailure(file.get(), QStringLiteral("PRAGMA journal_mode"));
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW)
        return failure;
    return mode;
}

namespace {

// Ends the read transaction, and with it the shared lock, in every case.
struct ReadTransaction
{
    sqlite3* database;
    // The ROLLBACK result is ignored: it only has to end the transaction, or do nothing when none
    // is open.
    ~ReadTransaction() { sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr); }
};

} // namespace

Status CopyFileUnderReadLock(const SqliteFile& from, int target, std::chrono::milliseconds busyTimeout,
                             const QString& what, const CopyProgress& progress)
{
    const Result<QString> mode = JournalMode(from);
    if (!mode)
        return mode.failure();
    if (mode.value() == QLatin1String("wal"))
        return Failure{SQLITE_MISUSE, QStringLiteral("%1：WAL").arg(what), FailureNumber::SqliteCode};

    // The shared lock: a read inside a transaction holds it until the end.
    // Taking it rolls back a journal that a crashed writer left behind.
    QDeadlineTimer deadline(busyTimeout);
    while (true) {
        // BEGIN alone is deferred and takes no lock; reading sqlite_master inside it is what takes
        // the shared lock.
        const Status begun = from.Execute("BEGIN; SELECT count(*) FROM sqlite_master");
        if (begun)
            break;
        // Clears a transaction left half open, so the next BEGIN does not fail for being nested.
        sqlite3_exec(from.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        if ((begun.failure().number != SQLITE_BUSY && begun.failure().number != SQLITE_LOCKED) || deadline.hasExpired())
            return Failure{begun.failure().number, QStringLiteral("%1：%2").arg(what, begun.failure().description),
                           begun.failure().kind};
        QThread::msleep(20);
    }
    // Declared only once the lock is held, so every return below ends the transaction and gives
    // the lock back.
    const ReadTransaction reading{from.get()};

    sqlite3_file* file = nullptr;
    // SQLITE_FCNTL_FILE_POINTER yields the sqlite3_file of the main database; null methods mean
    // the file is not open.
    if (sqlite3_file_control(from.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return Failure{SQLITE_MISUSE, QStringLiteral("%1：无法读取文件").arg(what), FailureNumber::SqliteCode};
    sqlite3_int64 size = 0;
    if (const int code = file->pMethods->xFileSize(file, &size); code != SQLITE_OK)
        return Failure{code & 0xff, QStringLiteral("%1：%2").arg(what, QString::fromUtf8(sqlite3_errstr(code))),
                       FailureNumber::SqliteCode};

    constexpr sqlite3_int64 BlockSize = 1 << 20;
    // One buffer of at most 1 MiB; for an empty file it stays empty and the read loop below never
    // runs.
    std::vector<char> block(std::size_t(std::min(size, BlockSize)));
    for (sqlite3_int64 offset = 0; offset < size;) {
        // Example: a 2.5 MiB file is read as 1 MiB, 1 MiB and then 0.5 MiB.
        const int amount = int(std::min(BlockSize, size - offset));
        if (const int code = file->pMethods->xRead(file, block.data(), amount, offset); code != SQLITE_OK)
            return Failure{code & 0xff, QStringLiteral("%1：%2").arg(what, QString::fromUtf8(sqlite3_errstr(code))),
                       FailureNumber::SqliteCode};
        for (int written = 0; written < amount;) {
            // write may store only part of the block, so the loop continues from `written` and
            // retries calls that a signal interrupted.
            const ssize_t done = ::write(target, block.data() + written, std::size_t(amount - written));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                // A write that stores nothing without setting errno is reported as ENOSPC.
                const int error = done < 0 ? errno : ENOSPC;
                return Failure{error, QStringLiteral("%1：%2").arg(what, ErrnoText(error)), FailureNumber::Errno};
            }
            written += int(done);
        }
        offset += amount;
        if (progress)
            progress(int(offset * 100 / size));
    }
    // An empty file copies no block, so 100 is reported here instead.
    if (size == 0 && progress)
        progress(100);
    return Succeeded();
}

} // namespace selvaro
