#include "catalog/CatalogJournal.h"
#include "catalog/CatalogSchema.h"
#include "catalog/ScratchCatalog.h"
#include "paths/NetworkMount.h"
#include "catalog/ReadAhead.h"
#include "files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace selvaro {

namespace {

// SQLite would open a FIFO and then wait for ever on its first read; a device
// or a folder is no catalog either. Refused before SQLite touches it; stat
// itself never blocks. A missing file is SQLite's to report.
Status checkRegularFile(const QString& filePath)
{
    if (const std::optional<mode_t> special = SpecialFileAt(filePath))
        return catalogFailure(filePath, SQLITE_CANTOPEN,
                              QStringLiteral("不是普通文件（%1），不能作为目录打开").arg(SpecialFileKind(*special)));
    return Succeeded();
}

// The opening both ways share; `forReading` opens read-only and changes
// nothing, where an opening for the window adds the name index.
Result<std::unique_ptr<CatalogConnection::State>> openCatalogFile(const QString& filePath, std::chrono::milliseconds busyTimeout,
                                          const QString& mountTable, bool forReading, bool nameIndex = true)
{
    if (Status regular = checkRegularFile(filePath); !regular)
        return regular.failure();

    auto state = std::make_unique<CatalogConnection::State>(filePath);
    // Without the right to create: a catalog that vanished after it was
    // created must fail, not come back empty. A write-protected file opens
    // read-only and can be browsed.
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(QFileInfo(filePath).absoluteFilePath()).constData(), &handle,
                                     // Shared with the thread that reads the listing.
                                     (forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX,
                                     ReadAheadLayerName());
    state->handle.reset(handle);
    if (code != SQLITE_OK)
        return state->failure();
    sqlite3_busy_timeout(handle, int(std::clamp<qint64>(busyTimeout.count(), 0, INT_MAX)));

    if (Status checked = checkCatalogTable(*state); !checked)
        return checked.failure();

    // Before anything is written: the name index, too, is written through the
    // journal. Read-only, a catalog in WAL mode there is refused as it is.
    state->networkMount = NetworkMountOf(filePath, mountTable);
    if (state->networkMount) {
        if (Status journal = keepRollbackJournal(*state, *state->networkMount); !journal)
            return journal.failure();
    }

    if (!forReading && nameIndex) {
        if (Status indexed = ensureNameIndex(*state); !indexed)
            return indexed.failure();
    }
    return std::unique_ptr<CatalogConnection::State>(std::move(state));
}

} // namespace

Result<CatalogConnection> OpenCatalog(const QString& programFolder, std::chrono::milliseconds busyTimeout,
                                      const QString& mountTable)
{
    const QString filePath = QDir(programFolder).filePath(QLatin1String(CatalogFileName));
    if (!QFileInfo::exists(filePath)) {
        if (Status created = createCatalogFile(filePath); !created)
            return created.failure();
    } else {
        RemoveScratchLeftovers(filePath); // a catalog some killed run was building beside it
    }
    Result<std::unique_ptr<CatalogConnection::State>> opened = openCatalogFile(filePath, busyTimeout, mountTable, false);
    if (!opened)
        return opened.failure();
    return CatalogConnection(std::move(opened).value());
}

Result<CatalogConnection> OpenCatalogForImport(const QString& filePath, std::chrono::milliseconds busyTimeout,
                                               const QString& mountTable)
{
    Result<std::unique_ptr<CatalogConnection::State>> opened =
        openCatalogFile(filePath, busyTimeout, mountTable, false, false);
    if (!opened)
        return opened.failure();
    return CatalogConnection(std::move(opened).value());
}

Status EnsureNameIndex(CatalogConnection& catalog)
{
    if (!catalog.state())
        return CatalogNotOpenFailure(SQLITE_MISUSE);
    return ensureNameIndex(*catalog.state());
}

Result<CatalogConnection> OpenCatalogForReading(const QString& programFolder, std::chrono::milliseconds busyTimeout,
                                                const QString& mountTable)
{
    const QString filePath = QDir(programFolder).filePath(QLatin1String(CatalogFileName));
    Result<std::unique_ptr<CatalogConnection::State>> opened = openCatalogFile(filePath, busyTimeout, mountTable, true);
    if (!opened)
        return opened.failure();
    return CatalogConnection(std::move(opened).value());
}

Result<CatalogConnection> OpenCatalogFileForReading(const QString& filePath, std::chrono::milliseconds busyTimeout)
{
    Result<std::unique_ptr<CatalogConnection::State>> opened =
        openCatalogFile(filePath, busyTimeout, QString::fromLatin1(SystemMountTable), true);
    if (!opened)
        return opened.failure();
    return CatalogConnection(std::move(opened).value());
}

} // namespace selvaro
