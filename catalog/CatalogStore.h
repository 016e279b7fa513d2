#pragma once

#include "paths/MountTable.h"
#include "catalog/MovieRecord.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace selvaro {

// The catalog database file, found in the program folder.
inline constexpr char CatalogFileName[] = "tarvio.mdb";

// How long an operation waits for a lock that another program (the media
// server) holds on the catalog before it fails with SQLite's busy error.
inline constexpr std::chrono::milliseconds DefaultBusyTimeout{5000};

// The one open catalog: one SQLite connection and the statements prepared on
// it. Reads take it const; writes take it non-const. A new OpenCatalog
// replaces it; the connection closes when the object that held it goes.
class CatalogConnection
{
public:
    CatalogConnection();
    ~CatalogConnection();
    CatalogConnection(CatalogConnection&&) noexcept;
    CatalogConnection& operator=(CatalogConnection&&) noexcept;
    CatalogConnection(const CatalogConnection&) = delete;
    CatalogConnection& operator=(const CatalogConnection&) = delete;

    bool isOpen() const;
    // Full path of the catalog file this connection was opened on.
    QString filePath() const;

    // Rows changed by the last write on this connection (sqlite3_changes).
    int changes() const;

    // The network file system (SMB/CIFS, NFS) the catalog file lies on, on
    // which SQLite's locks cannot be relied upon; none on a local disk.
    std::optional<MountEntry> networkMount() const;
    // True when this opening found the catalog in WAL mode on a network file
    // system and switched it back to the rollback journal.
    bool walSwitchedOff() const;

    struct State; // catalog/ only: the handle and the statement cache
    State* state() const { return m_state.get(); }

private:
    explicit CatalogConnection(std::unique_ptr<State> state);
    friend Result<CatalogConnection> OpenCatalog(const QString& programFolder,
                                                 std::chrono::milliseconds busyTimeout,
                                                 const QString& mountTable);
    friend Result<CatalogConnection> OpenCatalogForImport(const QString& filePath, std::chrono::milliseconds busyTimeout,
                                                          const QString& mountTable);
    friend Result<CatalogConnection> OpenCatalogForReading(const QString& programFolder,
                                                           std::chrono::milliseconds busyTimeout,
                                                           const QString& mountTable);
    friend Result<CatalogConnection> OpenCatalogFileForReading(const QString& filePath,
                                                               std::chrono::milliseconds busyTimeout);

    std::unique_ptr<State> m_state;
};

// What a write did, read by name: a failure is a failed Result, never one of
// these.
enum class WriteOutcome {
    Done,        // the row was written (or removed)
    NotFound,    // no row had the row id the write aimed at
    NoRowChanged // the row was there, or the insert ran, but the catalog's own
                 // triggers (RAISE(IGNORE)) let nothing change
};

// Opens programFolder/tarvio.mdb; a missing file becomes a new, empty catalog.
// A file that is not an SQLite database, or holds no table mov, is refused and
// left untouched. On a network file system (found in `mountTable`) the
// catalog keeps SQLite's rollback journal, never WAL.
Result<CatalogConnection> OpenCatalog(const QString& programFolder,
                                      std::chrono::milliseconds busyTimeout = DefaultBusyTimeout,
                                      const QString& mountTable = QString::fromLatin1(SystemMountTable));

// Opens the catalog file at `filePath` (the folder's, or one being built
// under another name) for an import: as OpenCatalog, but a missing name index
// is left to the import's own transaction (EnsureNameIndex), so that a
// refused import changes no byte of the file. A missing file fails.
Result<CatalogConnection> OpenCatalogForImport(const QString& filePath,
                                               std::chrono::milliseconds busyTimeout = DefaultBusyTimeout,
                                               const QString& mountTable = QString::fromLatin1(SystemMountTable));

// Adds the name index where the catalog has none and may take one, as
// OpenCatalog does; inside a transaction it commits or rolls back with it.
Status EnsureNameIndex(CatalogConnection& catalog);

// Opens programFolder/tarvio.mdb for reading only, for a check or a report:
// nothing in the file or beside it is ever written (no name index added, no
// journal mode changed, no missing file created). A missing file fails.
Result<CatalogConnection> OpenCatalogForReading(const QString& programFolder,
                                                std::chrono::milliseconds busyTimeout = DefaultBusyTimeout,
                                                const QString& mountTable = QString::fromLatin1(SystemMountTable));

// Opens the catalog file at `filePath` (a backup, say) for reading only, as
// OpenCatalogForReading opens a folder's.
Result<CatalogConnection> OpenCatalogFileForReading(const QString& filePath,
                                                    std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);

// Every movie, ordered by type (pinyin order), rows of one type in table order.
Result<std::vector<MovieSummary>> ListMovies(const CatalogConnection& catalog);

// The distinct types, in the same order as ListMovies.
Result<QStringList> ListTypes(const CatalogConnection& catalog);

// A movie is its row: titles repeat, so every movie is found by its row id
// (MovieSummary::rowid) to show, change or delete it.

// The movie with this row id, or none.
Result<std::optional<MovieRecord>> FetchMovie(const CatalogConnection& catalog, qint64 rowid);

// Adds a movie at the end of the table: Done, or NoRowChanged when the
// catalog's triggers dropped the row.
Result<WriteOutcome> AppendMovie(CatalogConnection& catalog, const MovieRecord& record);

// Replaces all seven texts of the movie with this row id (which may rename
// it); further columns keep their values. NotFound when the row is gone.
Result<WriteOutcome> OverwriteMovie(CatalogConnection& catalog, qint64 rowid, const MovieRecord& record);

// Deletes the movie with this row id. NotFound when the row is gone.
Result<WriteOutcome> RemoveMovie(CatalogConnection& catalog, qint64 rowid);

// "目录未打开", or "目录未打开，不能<refused>", numbered as the asking layer
// numbers it: anything asked of a catalog that is not open.
Failure CatalogNotOpenFailure(int number, const QString& refused = {});

} // namespace selvaro
