/*
 * Makes a new catalog under a unique temporary name beside the real one, locks it with flock so
 * that other runs' tidying skips it, builds the schema, and later renames it into place or removes
 * it with its journals. Create tidies leftovers first, then retries when the fresh file lost its
 * name before the lock. The object owns the name and the locked descriptor until MoveIntoPlace or
 * the destructor releases them; a move hands both over.
 */
#include "catalog/ScratchCatalog.h"

#include "catalog/SqliteFailure.h"
#include "files/RenameKeeping.h"
#include "files/SameFileRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {
namespace {

// These are the suffixes SQLite gives a database's rollback journal, write-ahead log and
// shared-memory file, each added to the database's path.
constexpr const char* JournalSuffixes[] = {"-journal", "-wal", "-shm"};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

void removeWithJournals(const QString& path)
{
    ::unlink(encoded(path).constData());
    for (const char* suffix : JournalSuffixes)
        ::unlink(encoded(path + QLatin1String(suffix)).constData());
}

// lstat does not follow links, so a symbolic link named like a journal is not a regular file here
// and is left alone.
bool isRegularFile(const QString& path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The table and its index, in one transaction.
Status buildSchema(const QString& scratch, const QString& catalogPath)
{
    sqlite3* handle = nullptr;
    // A connection of this thread alone.
    int code = sqlite3_open_v2(encoded(scratch).constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(handle,
                            "BEGIN;"
                            "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT,"
                            " page TEXT, date TEXT, note TEXT);"
                            "CREATE INDEX mov_name ON mov (name);"
                            "COMMIT;",
                            nullptr, nullptr, nullptr);
    // The failure is read before the close frees the handle; with a null handle (open could not
    // allocate one), it reports SQLITE_NOMEM.
    const Failure failure = catalogFailure(catalogPath, handle);
    sqlite3_close(handle);
    if (code != SQLITE_OK)
        return failure;
    return Succeeded();
}

} // namespace

ScratchCatalog::ScratchCatalog(QString catalogPath, QString scratch, int lock)
    : m_catalog(std::move(catalogPath)), m_scratch(std::move(scratch)), m_lock(lock)
{
}

// The moved-from object keeps an empty name and -1, so its destructor neither unlinks a file nor
// closes the lock.
ScratchCatalog::ScratchCatalog(ScratchCatalog&& other) noexcept
    : m_catalog(std::move(other.m_catalog)), m_scratch(std::exchange(other.m_scratch, QString())),
      m_lock(std::exchange(other.m_lock, -1))
{
}

ScratchCatalog::~ScratchCatalog()
{
    if (!m_scratch.isEmpty())
        removeWithJournals(m_scratch);
    if (m_lock >= 0)
        ::close(m_lock);
}

Result<ScratchCatalog> ScratchCatalog::Create(const QString& catalogPath)
{
    RemoveScratchLeftovers(catalogPath);
    for (int attempt = 0;; ++attempt) {
        const QString scratch = catalogPath + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // O_EXCL and O_NOFOLLOW make the call fail rather than open a file or link already at that
        // name.
        const int fd = ::open(encoded(scratch).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return catalogFailure(catalogPath, SQLITE_CANTOPEN,
                                  QStringLiteral("无法创建目录文件（%1）").arg(QString::fromLocal8Bit(std::strerror(errno))));
        // From here `made` owns fd, so every return and every continue releases it through the
        // destructor.
        ScratchCatalog made(catalogPath, scratch, fd);
        // Until it is locked another run's tidying may take it: then it is
        // no longer at its name, and a new one is made.
        struct stat held {};
        struct stat named {};
        // The file counts as held only when the lock is taken and the file at the name is still
        // the locked one, with the same inode on the same device.
        const bool kept = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0
                          && ::stat(encoded(scratch).constData(), &named) == 0 && held.st_ino == named.st_ino
                          && held.st_dev == named.st_dev;
        if (!kept) {
            // There are five tries in all: attempts 0 to 3 go round again, and the fifth failure
            // returns.
            if (attempt < 3)
                continue;
            return catalogFailure(catalogPath, SQLITE_CANTOPEN, QStringLiteral("无法创建目录文件（新文件被移走了）"));
        }
        if (Status built = buildSchema(scratch, catalogPath); !built)
            return built.failure();
        return made;
    }
}

int ScratchCatalog::MoveIntoPlace()
{
    const int error = RenameKeeping(m_scratch, m_catalog);
    if (error != 0)
        removeWithJournals(m_scratch);
    // The name is cleared on success too, so the destructor never unlinks what is now the catalog.
    m_scratch.clear();
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
    return error;
}

int RemoveScratchLeftovers(const QString& catalogPath)
{
    const QFileInfo catalog(catalogPath);
    const QDir folder = catalog.absoluteDir();
    // Exactly what ScratchCatalog names: the catalog's name, ".new-", a UUID.
    static const QString uuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // For tarvio.mdb this matches tarvio.mdb.new- followed by a lower-case UUID and nothing more;
    // escape keeps dots in the catalog's name literal.
    const QRegularExpression scratchName(QStringLiteral("^%1\\.new-%2$").arg(QRegularExpression::escape(catalog.fileName()), uuid));
    const QRegularExpression journalName(
        QStringLiteral("^(%1\\.new-%2)(-journal|-wal|-shm)$").arg(QRegularExpression::escape(catalog.fileName()), uuid));
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!scratchName.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        // Locked: a run still builds it.
        if (RemoveUnheldScratch(path)) {
            for (const char* suffix : JournalSuffixes)
                ::unlink(encoded(path + QLatin1String(suffix)).constData());
            ++removed;
        }
    }
    // A journal whose scratch is gone.
    for (const QString& name : names) {
        const QRegularExpressionMatch match = journalName.match(name);
        // captured(1) is the scratch name the journal belongs to; the journal is removed only when
        // that scratch no longer exists. Removed journals are not counted.
        if (match.hasMatch() && !QFileInfo::exists(folder.filePath(match.captured(1))) && isRegularFile(folder.filePath(name)))
            ::unlink(encoded(folder.filePath(name)).constData());
    }
    return removed;
}

} // namespace selvaro
