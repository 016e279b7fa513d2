#include "catalog/CatalogSnapshot.h"

#include "catalog/CatalogSchema.h"
#include "catalog/CatalogState.h"
#include "files/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace selvaro {

namespace {

// A failure concerning the backup file, with its errno as the number.
Failure snapshotFailure(int error, const QString& targetPath)
{
    return Failure{error, QStringLiteral("备份文件 “%1”：%2").arg(targetPath, QString::fromLocal8Bit(std::strerror(error)))};
}

} // namespace

Status BackupCatalog(const CatalogConnection& catalog, const QString& targetPath)
{
    const auto state = openState(catalog);
    if (!state)
        return state.failure();
    if (QFileInfo::exists(targetPath) || QFileInfo(targetPath).isSymLink())
        return snapshotFailure(EEXIST, targetPath);

    const QString scratchPath = targetPath + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(scratchPath).constData(), &raw,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, CatalogConnection::State::Close> target(raw);
    Failure failure;
    if (code == SQLITE_OK) {
        sqlite3* const source = state.value()->handle.get();
        sqlite3_backup* const backup = sqlite3_backup_init(target.get(), "main", source, "main");
        if (!backup) {
            code = sqlite3_errcode(target.get());
        } else {
            // One step copies every page under one read lock: a snapshot that
            // no writer can tear. A busy source is waited for like any read.
            int attempts = 0;
            while ((code = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || code == SQLITE_LOCKED) {
                if (++attempts > 50)
                    break;
                sqlite3_sleep(100);
            }
            sqlite3_backup_finish(backup);
            if (code == SQLITE_DONE)
                code = SQLITE_OK;
        }
        if (code != SQLITE_OK)
            failure = catalogFailure(targetPath, code, QString::fromUtf8(sqlite3_errmsg(target.get())));
    } else {
        failure = catalogFailure(targetPath, target.get());
    }
    target.reset();
    if (code != SQLITE_OK) {
        QFile::remove(scratchPath);
        return failure;
    }
    // The backup's own commit synced the copy; the move is synced with its folder.
    if (const int error = moveWithoutReplacing(scratchPath, targetPath); error != 0)
        return snapshotFailure(error, targetPath);
    if (const int error = SyncFolder(QFile::encodeName(QFileInfo(targetPath).absolutePath())); error != 0)
        return snapshotFailure(error, targetPath);
    return Succeeded();
}

} // namespace selvaro
