#pragma once

#include "backups/BackupName.h"
#include "common/Result.h"
#include "backups/SqliteFile.h"
#include "catalog/CatalogIntegrity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace selvaro {

inline constexpr std::chrono::milliseconds BackupBusyTimeout{5000};

// The backup folder of a catalog: tarvio-backups beside the catalog file.
QString BackupFolderOf(const QString& catalogPath);

// Copies the catalog into a new file of its backup folder, named by `now`
// (local time). The copy is the catalog as it stood at one moment even while
// another program reads or writes it: the file is copied under SQLite's
// shared lock, which no writer can pass, or for a catalog in WAL mode through
// SQLite's backup API. The copy is written to a scratch file, flushed to disk
// and only then given its name, so a file with a backup's name is always a
// whole catalog. Returns the new backup's path. Rotation then removes the
// backups it lets go; a failure to remove one does not fail the backup.
// `progress` (when given) is told how much of the copy is done, in percent,
// on the thread that takes the backup.
Result<QString> TakeBackup(const QString& catalogPath, const QDateTime& now,
                           std::chrono::milliseconds busyTimeout = BackupBusyTimeout,
                           const CopyProgress& progress = {});

// Removes the backups of `backupFolder` that rotation lets go (as of `now`,
// ordered by when they were made; see PlanRotation): only regular files named
// as TakeBackup names them, never `justMade` (the backup just taken) nor the
// file at `spared` (the backup a restore is about to read). The scratch copy
// of a backup killed mid-copy (its name and ".part") goes too, unless a
// running backup still writes it.
Status RotateBackups(const QString& backupFolder, const QDateTime& now, const QString& justMade,
                     const QString& spared = {});

struct ListedBackup
{
    QString path;
    BackupStamp stamp;
    qint64 bytes = 0;
    // Learnt by CheckBackup: whether the file is a whole catalog (then its
    // number of movies), which reading the folder does not tell.
    bool checked = false;
    std::optional<qint64> movies;
};

// The backups of a catalog, newest first, as the folder lists them: names,
// times and sizes, no file opened, so it takes no longer than listing the
// folder does. Whether each is whole is learnt by CheckBackup.
std::vector<ListedBackup> ListBackups(const QString& catalogPath);

// Checks the backup (see CheckedMovieCount) and notes what was learnt.
void CheckBackup(ListedBackup& backup, std::chrono::milliseconds busyTimeout,
                 const std::function<bool()>& cancelled = {}, CatalogCheckDepth depth = CatalogCheckDepth::EveryPage);

// One line of the backup list, as the operator reads it: date, time and the
// number of movies (or that it cannot be read) once checked, its size before.
QString BackupLine(const ListedBackup& backup);

// Puts the copy in `backupPath` in place of the catalog: first a backup of the
// catalog as it is (returned), then the copy's pages written into the catalog
// file in one SQLite transaction, so the catalog is the old one or the copy,
// whole, whatever happens, and programs that have it open see the change. A
// file that is not a whole catalog is refused before anything changes.
Result<QString> RestoreBackup(const QString& catalogPath, const QString& backupPath, const QDateTime& now,
                              std::chrono::milliseconds busyTimeout = BackupBusyTimeout);

// What RestoreCatalog did besides putting the backup in place.
struct RestoreOutcome
{
    // The backup of the catalog as it was; empty when there was no usable one.
    QString backupBefore;
    // Where an unusable catalog file is kept; empty when there was none.
    QString keptCatalog;
    // Its journal, WAL and shared-memory files, kept beside it under its new name.
    QStringList keptBeside;
    // Why the catalog was not usable, for the operator.
    QString unusableReason;
};

// A restore for every state of the catalog file: a usable catalog as
// RestoreBackup does it; when the file is missing, or is not a database
// SQLite can read or fails its quick check, a checked copy of the backup is
// written to a scratch file beside it, flushed, and given the catalog's
// name without replacing a file that appeared meanwhile. An unusable file is
// kept first under "<catalog>.damaged-yyyyMMdd-HHmmss" (".N" added while that
// is taken), with its -journal, -wal and -shm, which would otherwise be
// applied to the restored catalog; nothing is removed or replaced.
Result<RestoreOutcome> RestoreCatalog(const QString& catalogPath, const QString& backupPath, const QDateTime& now,
                                      std::chrono::milliseconds busyTimeout = BackupBusyTimeout);

// Why the catalog file at `catalogPath` is no database SQLite can use (not
// one, or one that fails its quick check), as RestoreCatalog judges it;
// nothing when it is usable, missing, or cannot be told (a lock). Reads only.
std::optional<QString> UnusableCatalogReason(const QString& catalogPath,
                                             std::chrono::milliseconds busyTimeout = BackupBusyTimeout);

// What a restore did, for the operator, one line each: the backup taken of
// the catalog as it was, or where the unusable file was kept and why, or that
// there was none; then each journal file kept beside it.
QStringList RestoreOutcomeLines(const RestoreOutcome& outcome, const QString& catalogPath);

// Checks that `path` is a whole catalog, opened read-only as the program
// opens one and held to its table rules, with SQLite's quick check (unless
// `depth` says TableOnly) and every column of a movie, and counts its
// movies. `cancelled` stops the check.
Result<qint64> CheckedMovieCount(const QString& path, std::chrono::milliseconds busyTimeout = BackupBusyTimeout,
                                 const std::function<bool()>& cancelled = {},
                                 CatalogCheckDepth depth = CatalogCheckDepth::EveryPage);

} // namespace selvaro
