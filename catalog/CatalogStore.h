#pragma once

#include "MovieRecord.h"
#include "Result.h"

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

// The one open catalog. A new OpenCatalog replaces it; the previous
// connection is released when the object that held it goes.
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

    struct State; // the database handle and the reusable statements
    State* state() const { return m_state.get(); }

private:
    explicit CatalogConnection(std::unique_ptr<State> state);
    friend Result<CatalogConnection> OpenCatalog(const QString& programFolder,
                                                 std::chrono::milliseconds busyTimeout);

    std::unique_ptr<State> m_state;
};

// Opens programFolder/tarvio.mdb; a missing file becomes a new, empty catalog.
// A file that is not an SQLite database, or holds no table mov, is refused and
// left untouched.
Result<CatalogConnection> OpenCatalog(const QString& programFolder,
                                      std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);

// Every movie, ordered by type (pinyin order), rows of one type in table order.
Result<std::vector<MovieSummary>> ListMovies(const CatalogConnection& catalog);

// The distinct types, in the same order as ListMovies.
Result<QStringList> ListTypes(const CatalogConnection& catalog);

// The first movie in table order whose title equals `title`, or none.
Result<std::optional<MovieRecord>> FetchMovie(const CatalogConnection& catalog, const QString& title);

Status AppendMovie(const CatalogConnection& catalog, const MovieRecord& record);

// Replaces all seven texts of the first movie titled `title` (which may rename
// it). The value tells whether such a movie was found.
Result<bool> OverwriteMovie(const CatalogConnection& catalog, const QString& title, const MovieRecord& record);

// Deletes the first movie titled `title`. The value tells whether one was found.
Result<bool> RemoveMovie(const CatalogConnection& catalog, const QString& title);

} // namespace selvaro
