#include "catalog/CatalogSchema.h"

#include "catalog/ScratchCatalog.h"
#include "files/RenameKeeping.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

namespace {

// Names SQLite gives the row id; a declared column of the same name hides it.
constexpr const char* RowidNames[] = {"rowid", "_rowid_", "oid"};

Result<QStringList> declaredColumns(CatalogConnection::State& state)
{
    QStringList columns;
    const Status read = state.query(
        "SELECT name FROM pragma_table_info('mov')", [](Binder&) {},
        [&](sqlite3_stmt* row) {
            columns.append(columnText(row, 0).toLower());
            return true;
        });
    if (!read)
        return read.failure();
    return columns;
}

} // namespace

Status checkCatalogTable(CatalogConnection::State& state)
{
    // The first read of the file: this is where SQLite finds out that it is
    // not a database at all.
    bool found = false;
    const Status read = state.query(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'mov' COLLATE NOCASE", [](Binder&) {},
        [&](sqlite3_stmt*) {
            found = true;
            return false;
        });
    if (!read)
        return read;
    if (!found)
        return state.failure(SQLITE_ERROR, QStringLiteral("没有表 mov（no such table: mov）"));

    const Result<QStringList> columns = declaredColumns(state);
    if (!columns)
        return columns.failure();
    state.rowid.clear();
    for (const char* name : RowidNames) {
        if (!columns.value().contains(QLatin1String(name))) {
            state.rowid = QLatin1String(name);
            break;
        }
    }
    if (state.rowid.isEmpty())
        return state.failure(SQLITE_ERROR, QStringLiteral("表 mov 声明了名为 rowid、_rowid_ 与 oid 的列，"
                                                          "无法找到各行的行号，不能打开"));
    // A WITHOUT ROWID table has no row id under any name.
    const std::string probe = sqlText(QStringLiteral("SELECT %1 FROM mov LIMIT 0").arg(state.rowid));
    if (!state.statement(probe))
        return state.failure(SQLITE_ERROR, QStringLiteral("表 mov 没有行号（WITHOUT ROWID），不能打开"));
    return Succeeded();
}

int moveWithoutReplacing(const QString& fromPath, const QString& toPath)
{
    const int error = RenameKeeping(fromPath, toPath);
    if (error != 0)
        ::unlink(QFile::encodeName(fromPath).constData());
    return error;
}

Status createCatalogFile(const QString& filePath)
{
    Result<ScratchCatalog> scratch = ScratchCatalog::Create(filePath);
    if (!scratch)
        return scratch.failure();
    // A file that another program created in the meantime is opened as it is.
    if (const int error = scratch.value().MoveIntoPlace(); error != 0 && error != EEXIST)
        return catalogFailure(filePath, SQLITE_CANTOPEN,
                              QStringLiteral("无法创建目录文件（%1）").arg(QString::fromLocal8Bit(std::strerror(error))));
    return Succeeded();
}

namespace {

// True when some complete (not partial) index of mov starts with name.
Result<bool> hasNameIndex(CatalogConnection::State& state)
{
    bool found = false;
    const Status read = state.query(
        "SELECT 1 FROM pragma_index_list('mov') AS list, pragma_index_xinfo(list.name) AS col "
        "WHERE list.partial = 0 AND col.seqno = 0 AND col.name = 'name' COLLATE NOCASE",
        [](Binder&) {},
        [&](sqlite3_stmt*) {
            found = true;
            return false;
        });
    if (!read)
        return read.failure();
    return found;
}

// Opening a file that belongs to someone else (the media server's user), or
// one its owner write-protected, must not change it; root included, whom the
// permissions alone would not stop.
bool notOursToChange(const QString& filePath)
{
    struct stat status {};
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return true;
    return status.st_uid != ::geteuid() || (status.st_mode & S_IWUSR) == 0;
}

} // namespace

Status ensureNameIndex(CatalogConnection::State& state)
{
    const Result<bool> present = hasNameIndex(state);
    if (!present)
        return present.failure();
    if (present.value() || sqlite3_db_readonly(state.handle.get(), "main") == 1 || notOursToChange(state.filePath))
        return Succeeded();

    const Result<int> created = state.execute("CREATE INDEX IF NOT EXISTS mov_name ON mov (name)");
    if (created)
        return Succeeded();
    switch (created.failure().number) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Succeeded();
    default:
        return created.failure();
    }
}

} // namespace selvaro
