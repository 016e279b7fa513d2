#pragma once

#include "common/Result.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

struct sqlite3;

namespace selvaro {

// A connection of its own on one database file, for copying whole files with
// SQLite's backup API; closed when it goes.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, ReadWrite };

    static Result<SqliteFile> Open(const QString& path, Mode mode, std::chrono::milliseconds busyTimeout);

    sqlite3* get() const { return m_database.get(); }

    // Runs statements that return no rows.
    Status Execute(const char* sql) const;
    // The first column of the first row of a one-value query, as a number.
    Result<qint64> Number(const char* sql) const;

private:
    struct Close
    {
        void operator()(sqlite3* database) const;
    };
    std::unique_ptr<sqlite3, Close> m_database;
};

// The failure of the last call on `database`, naming the file it concerns.
Failure SqliteFileFailure(sqlite3* database, const QString& what);

// Told how much of a copy is done, in percent, as it goes (on the thread
// that copies).
using CopyProgress = std::function<void(int percent)>;

// Copies every page of `from` into `to` in one step, as one read of the source
// and one write transaction of the destination, so the copy is the source as
// it stood at one moment and the destination changes whole or not at all.
// Waits up to `busyTimeout` for the locks of either side. With `progress`,
// the pages are copied a few at a time so that it can be told: a change of
// the source meanwhile starts the copy again (it is still one moment's), and
// from then on it is made in one step, so that a source written all the time
// never keeps it from ending.
Status CopyDatabase(const SqliteFile& from, const SqliteFile& to, std::chrono::milliseconds busyTimeout,
                    const QString& what, const CopyProgress& progress = {});

// Copies the database file of `from` byte for byte to the open file `target`
// while holding SQLite's shared lock on it: in a rollback-journal database no
// other program can change the file meanwhile, so the bytes are one moment's
// whole database, read in large blocks rather than page by page. The read
// goes through SQLite's own file handle, so no descriptor of the catalog is
// opened or closed beside SQLite's (closing one would drop its locks).
// Refused (with SQLITE_MISUSE) for a database in WAL mode, whose file alone
// is not the whole database. `progress` is told after each block.
Status CopyFileUnderReadLock(const SqliteFile& from, int target, std::chrono::milliseconds busyTimeout,
                             const QString& what, const CopyProgress& progress = {});

// The database's journal mode ("delete", "wal", ...).
Result<QString> JournalMode(const SqliteFile& file);

} // namespace selvaro
