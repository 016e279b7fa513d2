#include "catalog/CatalogJournal.h"

#include "paths/NetworkMount.h"

namespace selvaro {

namespace {

Result<QString> journalMode(CatalogConnection::State& state, std::string_view pragma)
{
    QString mode;
    const Status read = state.query(pragma, [](Binder&) {}, [&](sqlite3_stmt* row) {
        mode = columnText(row, 0).toLower();
        // Only the first row matters: returning false stops the query after it.
        return false;
    });
    if (!read)
        return read.failure();
    return mode;
}

Failure stillWal(const CatalogConnection::State& state, const MountEntry& mount, int code, const QString& reason)
{
    return state.failure(code, QStringLiteral("在网络文件系统 %1 上使用 WAL 日志模式，而 WAL 在网络文件系统上不能正确加锁，"
                                              "会损坏目录；无法改回回滚日志（%2），目录没有打开，也没有改变。"
                                              "请在没有其他程序打开目录时再试，或把目录放在本机磁盘上")
                                   .arg(MountText(mount), reason));
}

} // namespace

Status keepRollbackJournal(CatalogConnection::State& state, const MountEntry& mount)
{
    const Result<QString> mode = journalMode(state, "PRAGMA journal_mode");
    if (!mode)
        return mode.failure();
    if (mode.value() != QLatin1String("wal"))
        return Succeeded();
    // A read-only database cannot change its journal mode, so it is refused with SQLITE_READONLY
    // before any attempt.
    if (sqlite3_db_readonly(state.handle.get(), "main") == 1)
        return stillWal(state, mount, SQLITE_READONLY, QStringLiteral("目录文件是只读的"));

    const Result<QString> switched = journalMode(state, "PRAGMA journal_mode = DELETE");
    if (!switched)
        return stillWal(state, mount, switched.failure().number,
                        QString::fromUtf8(sqlite3_errstr(switched.failure().number)));
    // SQLite answers with the mode it kept when it could not change it.
    if (switched.value() != QLatin1String("delete"))
        return stillWal(state, mount, SQLITE_BUSY, QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)));
    // Set only after SQLite has answered "delete", so the flag marks a catalog that really left
    // WAL.
    state.walSwitchedOff = true;
    return Succeeded();
}

} // namespace selvaro
