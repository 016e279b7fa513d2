#include "backups/CatalogBackup.h"

#include "files/SameFileRemoval.h"

#include "backups/BackupRotation.h"
#include "backups/SqliteFile.h"
#include "catalog/CatalogIntegrity.h"
#include "catalog/CatalogStore.h"
#include "files/FileFailure.h"
#include "files/OwnedFiles.h"
#include "files/RegularFile.h"
#include "files/RenameKeeping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

static_assert(std::string_view(BackupFolderName) == std::string_view(OwnedBackupFolderName));

namespace {

// A catalog that is a FIFO would hold every open up for ever, and a device
// (/dev/zero linked as the catalog) reads as an empty database: neither is
// backed up, restored into or restored from. Looked at by stat alone.
std::optional<Failure> notCatalogFile(const QString& path, const QString& kind, const QString& what)
{
    if (const std::optional<mode_t> special = SpecialFileAt(path))
        return NotRegularFileFailure(*special, path, kind, what);
    return std::nullopt;
}

QString systemError(int error)
{
    return ErrnoText(error);
}

Failure backupFailure(int error, const QString& path)
{
    return Failure{error, QStringLiteral("无法写入备份“%1”：%2").arg(QDir::toNativeSeparators(path), systemError(error)),
                   FailureNumber::Errno};
}

// Creates `path` empty, never opening a file that is already there.
// An open file, closed (and its lock let go) when this goes.
struct HeldFile
{
    int fd = -1;
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Creates a scratch file and holds a lock on it while the copy runs, so
// that another run's tidying (removeKilledScratches) leaves it alone.
Status createExclusive(const QString& path, HeldFile& held)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return backupFailure(errno, path);
    held.fd = fd;
    (void)::flock(fd, LOCK_EX | LOCK_NB); // just made: nobody else holds it
    return Succeeded();
}

// The scratch files of backups whose run was killed mid-copy: exactly a
// backup's name and ".part", a plain file no running copy holds.
void removeKilledScratches(const QDir& folder)
{
    const QString suffix = QStringLiteral(".part");
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.endsWith(suffix) || !ParseBackupFileName(name.chopped(suffix.size())))
            continue;
        (void)RemoveUnheldScratch(folder.filePath(name));
    }
}

Status syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return backupFailure(errno, path);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        return backupFailure(error, path);
    return Succeeded();
}

// Gives the scratch file its final name, never replacing a file of that name.
Status moveIntoPlace(const QString& scratch, const QString& finalPath)
{
    const QByteArray from = QFile::encodeName(scratch);
    const QByteArray to = QFile::encodeName(finalPath);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        moved = ::link(from.constData(), to.constData());
        if (moved == 0)
            ::unlink(from.constData());
    }
    if (moved != 0)
        return backupFailure(errno, finalPath);
    return Succeeded();
}

// A name for a new backup of `now` that neither a backup nor a scratch file has.
BackupStamp freeStamp(const QDir& folder, const QDateTime& now)
{
    BackupStamp stamp{now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), 1};
    while (QFileInfo::exists(folder.filePath(BackupFileName(stamp)))
           || QFileInfo::exists(folder.filePath(BackupFileName(stamp) + QStringLiteral(".part"))))
        ++stamp.sequence;
    return stamp;
}

Status copyInto(const QString& catalogPath, const QString& scratch, std::chrono::milliseconds busyTimeout,
                const CopyProgress& progress)
{
    const QString what = QStringLiteral("无法备份目录文件“%1”").arg(QDir::toNativeSeparators(catalogPath));
    // Read-write, so a journal left by a program that crashed mid-write is
    // rolled back before the copy rather than copied; the backup only reads.
    auto source = SqliteFile::Open(catalogPath, SqliteFile::Mode::ReadWrite, busyTimeout);
    if (!source)
        return source.failure();
    const Result<QString> mode = JournalMode(source.value());
    if (!mode)
        return Failure{mode.failure().number, QStringLiteral("%1：%2").arg(what, mode.failure().description), mode.failure().kind};

    if (mode.value() != QLatin1String("wal")) {
        const int fd = ::open(QFile::encodeName(scratch).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return backupFailure(errno, scratch);
        const Status copied = CopyFileUnderReadLock(source.value(), fd, busyTimeout, what, progress);
        ::close(fd);
        return copied;
    }

    // In WAL mode the file alone is not the whole catalog: SQLite's backup
    // API copies it page by page from one read of the catalog.
    auto target = SqliteFile::Open(scratch, SqliteFile::Mode::ReadWrite, busyTimeout);
    if (!target)
        return target.failure();
    // The scratch file is flushed once, whole, before it gets its name.
    if (Status fast = target.value().Execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"); !fast)
        return fast;
    return CopyDatabase(source.value(), target.value(), busyTimeout, what, progress);
}

} // namespace

QString BackupFolderOf(const QString& catalogPath)
{
    return QFileInfo(catalogPath).absoluteDir().filePath(QString::fromLatin1(BackupFolderName));
}

namespace {

Result<QString> takeBackup(const QString& catalogPath, const QDateTime& now, std::chrono::milliseconds busyTimeout,
                           const QString& spared, const CopyProgress& progress = {})
{
    if (std::optional<Failure> special = notCatalogFile(catalogPath, QStringLiteral("目录文件"), QStringLiteral("无法备份")))
        return *special;
    const QString folderPath = BackupFolderOf(catalogPath);
    const QDir folder(folderPath);
    if (!folder.exists() && !QDir().mkpath(folderPath)) {
        const int error = errno ? errno : EACCES;
        return Failure{error, QStringLiteral("无法创建备份文件夹“%1”：%2")
                                  .arg(QDir::toNativeSeparators(folderPath), systemError(error)),
                       FailureNumber::Errno};
    }

    const QString finalPath = folder.filePath(BackupFileName(freeStamp(folder, now)));
    if (std::optional<Failure> owned = OwnedTargetFailure(finalPath, catalogPath, QStringLiteral("备份"),
                                                          OwnedTargetUse::NewBackup))
        return *owned;
    const QString scratch = finalPath + QStringLiteral(".part");
    HeldFile held;
    if (Status created = createExclusive(scratch, held); !created)
        return created.failure();

    Status done = copyInto(catalogPath, scratch, busyTimeout, progress);
    if (done)
        done = syncPath(scratch, false);
    if (done)
        done = moveIntoPlace(scratch, finalPath);
    if (!done) {
        QFile::remove(scratch);
        return done.failure();
    }
    // The new name reaches the disk too; rotation is housekeeping only.
    (void)syncPath(folderPath, true);
    (void)RotateBackups(folderPath, now, finalPath, spared);
    return finalPath;
}

} // namespace

Result<QString> TakeBackup(const QString& catalogPath, const QDateTime& now, std::chrono::milliseconds busyTimeout,
                           const CopyProgress& progress)
{
    return takeBackup(catalogPath, now, busyTimeout, QString(), progress);
}

Status RotateBackups(const QString& backupFolder, const QDateTime& now, const QString& justMade, const QString& spared)
{
    const QString sparedPath = spared.isEmpty() ? QString() : QFileInfo(spared).absoluteFilePath();
    const QDir folder(backupFolder);
    removeKilledScratches(folder);
    std::vector<BackupFile> files;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat info {};
        std::optional<QDateTime> modified;
        if (::lstat(QFile::encodeName(file.filePath()).constData(), &info) == 0)
            modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
        files.push_back({file.fileName(), modified});
    }
    const RotationPlan plan = PlanRotation(files, now, QFileInfo(justMade).fileName());
    Status outcome = Succeeded();
    for (const QString& name : plan.remove) {
        const QString path = folder.filePath(name);
        // A link or anything but a plain file of that name was not made here.
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || info.absoluteFilePath() == sparedPath)
            continue;
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            outcome = backupFailure(errno, path);
    }
    return outcome;
}

std::vector<ListedBackup> ListBackups(const QString& catalogPath)
{
    const QDir folder(BackupFolderOf(catalogPath));
    std::vector<ListedBackup> backups;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
        const std::optional<BackupStamp> stamp = ParseBackupFileName(file.fileName());
        if (!stamp)
            continue;
        backups.push_back(ListedBackup{file.filePath(), *stamp, file.size(), false, std::nullopt});
    }
    std::sort(backups.begin(), backups.end(),
              [](const ListedBackup& left, const ListedBackup& right) { return right.stamp < left.stamp; });
    return backups;
}

void CheckBackup(ListedBackup& backup, std::chrono::milliseconds busyTimeout, const std::function<bool()>& cancelled,
                 CatalogCheckDepth depth)
{
    const Result<qint64> count = CheckedMovieCount(backup.path, busyTimeout, cancelled, depth);
    backup.checked = true;
    backup.movies = count ? std::optional<qint64>(count.value()) : std::nullopt;
}

Result<qint64> CheckedMovieCount(const QString& path, std::chrono::milliseconds busyTimeout,
                                 const std::function<bool()>& cancelled, CatalogCheckDepth depth)
{
    const QString what = QStringLiteral("“%1”不是完整的目录文件").arg(QDir::toNativeSeparators(path));
    if (std::optional<Failure> special = notCatalogFile(path, QStringLiteral("备份文件"), QStringLiteral("无法读取")))
        return *special;
    if (!QFileInfo(path).isFile())
        return Failure{SQLITE_CANTOPEN, QStringLiteral("找不到备份文件“%1”").arg(QDir::toNativeSeparators(path)),
                       FailureNumber::SqliteCode};
    // Read as the program reads a catalog: its opening and its table rules.
    Result<qint64> count = Failure{};
    if (const Result<CatalogConnection> opened = OpenCatalogFileForReading(path, busyTimeout); !opened)
        count = opened.failure();
    else
        count = WholeCatalogMovieCount(opened.value(), depth, cancelled);
    if (!count)
        return Failure{count.failure().number, QStringLiteral("%1：%2").arg(what, count.failure().description),
                       count.failure().kind};
    return count;
}

Result<QString> RestoreBackup(const QString& catalogPath, const QString& backupPath, const QDateTime& now,
                              std::chrono::milliseconds busyTimeout)
{
    if (const Result<qint64> checked = CheckedMovieCount(backupPath, busyTimeout); !checked)
        return checked.failure();
    // The backup taken first may push the chosen one out of rotation's keep;
    // it stays until a later backup, so the restore (and its redo) can read it.
    const Result<QString> before = takeBackup(catalogPath, now, busyTimeout, backupPath);
    if (!before)
        return before.failure();

    auto source = SqliteFile::Open(backupPath, SqliteFile::Mode::ReadOnly, busyTimeout);
    if (!source)
        return source.failure();
    auto catalog = SqliteFile::Open(catalogPath, SqliteFile::Mode::ReadWrite, busyTimeout);
    if (!catalog)
        return catalog.failure();
    if (Status copied = CopyDatabase(source.value(), catalog.value(), busyTimeout,
                                     QStringLiteral("无法恢复目录文件“%1”").arg(QDir::toNativeSeparators(catalogPath)));
        !copied)
        return copied.failure();
    return before.value();
}

namespace {

const char* const CatalogCompanions[] = {"-journal", "-wal", "-shm"};

bool pathExists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

struct QuickCheck
{
    int code = SQLITE_OK; // primary result code; SQLITE_ROW when the check ran
    QString text;         // the check's verdict or SQLite's message
};

QuickCheck quickCheck(const QString& uriOrPath, int flags, std::chrono::milliseconds busyTimeout)
{
    sqlite3* raw = nullptr;
    // A connection of this thread alone.
    const int opened = sqlite3_open_v2(QFile::encodeName(uriOrPath).constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> database(raw, &sqlite3_close_v2);
    if (opened != SQLITE_OK)
        return {opened & 0xff, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString()};
    sqlite3_busy_timeout(raw, int(std::clamp<qint64>(busyTimeout.count(), 0, INT_MAX)));
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &statement, nullptr);
    const int code = prepared == SQLITE_OK ? sqlite3_step(statement) : prepared;
    const QString text = code == SQLITE_ROW
        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
        : QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_finalize(statement);
    return {code & 0xff, text};
}

// Why the file at `path` is no usable database, or nothing when SQLite reads
// it and finds it whole, or cannot tell (a lock, a permission): those are
// left to the ordinary restore. Read-only, so a journal beside a broken file
// is never rolled into it.
std::optional<QString> unusableReason(const QString& path, std::chrono::milliseconds busyTimeout)
{
    const QuickCheck checked = quickCheck(path, SQLITE_OPEN_READONLY, busyTimeout);
    if (checked.code == SQLITE_ROW)
        return checked.text == QLatin1String("ok") ? std::nullopt : std::optional<QString>(checked.text);
    if (checked.code == SQLITE_NOTADB || checked.code == SQLITE_CORRUPT)
        return checked.text;
    if (checked.code != SQLITE_READONLY)
        return std::nullopt;
    // A hot journal, which only a writer may roll back. The file alone, its
    // journal ignored: when its header is not SQLite's no journal makes it a
    // catalog, and rolling one into it would change the operator's file.
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    const QuickCheck alone = quickCheck(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, busyTimeout);
    if (alone.code == SQLITE_NOTADB)
        return alone.text;
    return std::nullopt;
}

Failure placeFailure(int error, const QString& path)
{
    return Failure{error, QStringLiteral("无法把备份放到“%1”：%2").arg(QDir::toNativeSeparators(path), systemError(error)),
                   FailureNumber::Errno};
}

// Moves the catalog file (when there is one) and its companions to a base
// name nothing holds yet; on a failure everything moved goes back.
Result<QStringList> keepAside(const QString& catalogPath, const QDateTime& now, QString& keptBase)
{
    QStringList present;
    if (pathExists(catalogPath))
        present << QString();
    for (const char* companion : CatalogCompanions) {
        if (pathExists(catalogPath + QLatin1String(companion)))
            present << QLatin1String(companion);
    }
    if (present.isEmpty())
        return QStringList();
    const QString stem = catalogPath + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 1000; ++n) {
        const QString base = n == 0 ? stem : stem + QStringLiteral(".%1").arg(n);
        QStringList moved;
        int error = 0;
        for (const QString& suffix : present) {
            error = RenameKeeping(catalogPath + suffix, base + suffix);
            if (error != 0)
                break;
            moved << suffix;
        }
        if (error == 0) {
            keptBase = base;
            return moved;
        }
        for (const QString& suffix : moved)
            RenameKeeping(base + suffix, catalogPath + suffix);
        if (error != EEXIST)
            return Failure{error, QStringLiteral("无法保留原来的目录文件“%1”：%2")
                                      .arg(QDir::toNativeSeparators(catalogPath), systemError(error)),
                       FailureNumber::Errno};
    }
    return Failure{EEXIST, QStringLiteral("无法保留原来的目录文件“%1”：%2")
                               .arg(QDir::toNativeSeparators(catalogPath), systemError(EEXIST))};
}

} // namespace

Result<RestoreOutcome> RestoreCatalog(const QString& catalogPath, const QString& backupPath, const QDateTime& now,
                                      std::chrono::milliseconds busyTimeout)
{
    RestoreOutcome outcome;
    if (std::optional<Failure> special = notCatalogFile(catalogPath, QStringLiteral("目录文件"), QStringLiteral("无法恢复")))
        return *special;
    if (pathExists(catalogPath)) {
        const std::optional<QString> reason = unusableReason(catalogPath, busyTimeout);
        if (!reason) {
            const Result<QString> before = RestoreBackup(catalogPath, backupPath, now, busyTimeout);
            if (!before)
                return before.failure();
            outcome.backupBefore = before.value();
            return outcome;
        }
        outcome.unusableReason = *reason;
    }
    if (const Result<qint64> checked = CheckedMovieCount(backupPath, busyTimeout); !checked)
        return checked.failure();

    const QString folderPath = QFileInfo(catalogPath).absolutePath();
    const QString scratch = QDir(folderPath).filePath(QStringLiteral(".tarvio-restore-")
                                                      + QUuid::createUuid().toString(QUuid::Id128).left(12));
    HeldFile held;
    if (Status created = createExclusive(scratch, held); !created)
        return placeFailure(created.failure().number, catalogPath);
    Status done = Succeeded();
    {
        auto source = SqliteFile::Open(backupPath, SqliteFile::Mode::ReadOnly, busyTimeout);
        if (!source)
            done = source.failure();
        auto target = SqliteFile::Open(scratch, SqliteFile::Mode::ReadWrite, busyTimeout);
        if (done && !target)
            done = target.failure();
        if (done)
            done = target.value().Execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        if (done)
            done = CopyDatabase(source.value(), target.value(), busyTimeout,
                                QStringLiteral("无法读取备份“%1”").arg(QDir::toNativeSeparators(backupPath)));
    } // closed before it is synced and moved
    if (done)
        done = syncPath(scratch, false);
    if (!done) {
        QFile::remove(scratch);
        return done.failure();
    }

    QString keptBase;
    const Result<QStringList> kept = keepAside(catalogPath, now, keptBase);
    if (!kept) {
        QFile::remove(scratch);
        return kept.failure();
    }
    if (const int error = RenameKeeping(scratch, catalogPath); error != 0) {
        QFile::remove(scratch);
        // The kept files back under their names, unless something took them.
        for (const QString& suffix : kept.value())
            RenameKeeping(keptBase + suffix, catalogPath + suffix);
        return placeFailure(error, catalogPath);
    }
    (void)syncPath(folderPath, true);
    for (const QString& suffix : kept.value()) {
        if (suffix.isEmpty())
            outcome.keptCatalog = keptBase;
        else
            outcome.keptBeside << keptBase + suffix;
    }
    return outcome;
}

std::optional<QString> UnusableCatalogReason(const QString& catalogPath, std::chrono::milliseconds busyTimeout)
{
    if (!pathExists(catalogPath))
        return std::nullopt;
    // Never opened: SQLite would wait on a FIFO for ever.
    if (const std::optional<mode_t> special = SpecialFileAt(catalogPath))
        return QStringLiteral("这是一个%1，不是普通文件").arg(SpecialFileKind(*special));
    return unusableReason(catalogPath, busyTimeout);
}

QStringList RestoreOutcomeLines(const RestoreOutcome& outcome, const QString& catalogPath)
{
    QStringList lines;
    if (!outcome.backupBefore.isEmpty())
        lines << QStringLiteral("恢复之前的目录已备份为：%1").arg(QDir::toNativeSeparators(outcome.backupBefore));
    else if (!outcome.keptCatalog.isEmpty())
        lines << QStringLiteral("原来的目录文件不能使用（%1），已保留为：%2")
                     .arg(outcome.unusableReason, QDir::toNativeSeparators(outcome.keptCatalog));
    else
        lines << QStringLiteral("原来没有目录文件，备份已放到：%1").arg(QDir::toNativeSeparators(catalogPath));
    for (const QString& companion : outcome.keptBeside)
        lines << QStringLiteral("原来的日志文件未用于恢复，已保留为：%1").arg(QDir::toNativeSeparators(companion));
    return lines;
}

QString BackupLine(const ListedBackup& backup)
{
    QString line = backup.stamp.date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ")
        + backup.stamp.time.toString(QStringLiteral("HH:mm:ss"));
    if (backup.stamp.sequence > 1)
        line += QStringLiteral("（%1）").arg(backup.stamp.sequence);
    if (!backup.checked)
        line += QStringLiteral("  %1 MB").arg(double(backup.bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    else
        line += backup.movies ? QStringLiteral("  [%1]部电影").arg(*backup.movies) : QStringLiteral("  无法读取");
    return line;
}

} // namespace selvaro
