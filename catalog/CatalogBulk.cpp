/*
 * Adds missing TEXT columns to mov and swaps a catalog file for a freshly built one.
 * AddMissingColumns reads the existing column list once, then runs one ALTER TABLE for each name
 * still absent. ReplaceCatalogFile builds the new catalog in a uniquely named hidden folder inside
 * the target folder and closes it. It then renames the original aside under the first free name,
 * moves the new file into place and syncs the folder. Each failure path removes the scratch folder
 * first.
 */
#include "catalog/CatalogBulk.h"

#include "catalog/CatalogRows.h"
#include "catalog/CatalogSchema.h"
#include "catalog/CatalogState.h"
#include "files/FileDescriptor.h"
#include "files/RenameKeeping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace selvaro {

Status AddMissingColumns(CatalogConnection& catalog, const QStringList& columns)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    const Result<QStringList> present = CatalogColumns(catalog);
    if (!present)
        return present.failure();
    QStringList have = present.value();
    // `have` grows as columns are added, so a name that appears twice in `columns`, even in
    // different case, is altered in only once.
    for (const QString& column : columns) {
        if (have.contains(column, Qt::CaseInsensitive))
            continue;
        // Not through the statement cache: a schema change is run once.
        const std::string sql = sqlText(QStringLiteral("ALTER TABLE mov ADD COLUMN %1 TEXT").arg(quotedIdentifier(column)));
        // On error it returns the connection's failure at once; columns added earlier in the loop
        // stay unless an enclosing transaction rolls back.
        if (sqlite3_exec(state.value()->handle.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return state.value()->failure();
        have.append(column);
        // Cached statements that name every column (SELECT *) would go on
        // reporting the old columns until they run again.
        state.value()->statements.clear();
    }
    return Succeeded();
}

namespace {

Failure moveFailure(const QString& path, int error)
{
    return Failure{error, QStringLiteral("无法移动文件 “%1”（%2）").arg(path, QString::fromLocal8Bit(std::strerror(error)))};
}

} // namespace

Result<QString> ReplaceCatalogFile(const QString& folder, const QString& keptSuffix,
                                   const std::function<Status(CatalogConnection& created)>& fill)
{
    const QDir dir(folder);
    const QString catalogPath = dir.filePath(QLatin1String(CatalogFileName));
    // Twelve characters of a fresh UUID keep concurrent replacements in one folder apart; mkdir
    // fails on a name already present, which is reported as EACCES.
    const QString scratchName = QStringLiteral(".tarvio-new-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!dir.mkdir(scratchName))
        return Failure{EACCES, QStringLiteral("无法在目录 “%1” 中建立新的目录文件").arg(folder)};
    QDir scratch(dir.filePath(scratchName));
    const auto removeScratch = [&scratch] { scratch.removeRecursively(); };

    {
        Result<CatalogConnection> created = OpenCatalog(scratch.path());
        if (!created) {
            removeScratch();
            return created.failure();
        }
        // `fill` writes through the scratch connection; the enclosing block destroys that
        // connection before any file is renamed.
        if (Status filled = fill(created.value()); !filled) {
            removeScratch();
            return filled.failure();
        }
    } // closed before it moves

    // The original first, under a name nothing holds yet.
    QString kept;
    // With keptSuffix ".old" it tries tarvio.mdb.old, then tarvio.mdb.old.1, .old.2 and so on.
    // Only EEXIST moves on to the next name; any other error, or EEXIST at n = 999, aborts with
    // the original untouched.
    for (int n = 0;; ++n) {
        const QString candidate = catalogPath + keptSuffix + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        const int error = RenameKeeping(catalogPath, candidate);
        if (error == 0) {
            kept = candidate;
            break;
        }
        if (error != EEXIST || n >= 999) {
            removeScratch();
            return moveFailure(catalogPath, error);
        }
    }
    // If the new file cannot move in, the original is renamed back. Only if that also fails does
    // the message say where the original was kept.
    if (const int error = RenameKeeping(scratch.filePath(QLatin1String(CatalogFileName)), catalogPath); error != 0) {
        removeScratch();
        if (RenameKeeping(kept, catalogPath) != 0) // the original back where it was, else say where it is
            return Failure{error, moveFailure(catalogPath, error).description +
                                      QStringLiteral("；原来的目录文件完好，保存为 “%1”").arg(kept)};
        return moveFailure(catalogPath, error);
    }
    removeScratch();
    // Both renames reach the disk before the conversion counts as done.
    if (const int error = SyncFolder(QFile::encodeName(dir.absolutePath())); error != 0)
        return moveFailure(catalogPath, error);
    // The value is the path under which the original was kept.
    return kept;
}

} // namespace selvaro
