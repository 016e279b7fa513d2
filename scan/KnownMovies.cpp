/*
 * Builds, from a catalog opened only for reading, a lookup of the movie files, titles and types it
 * holds, for a scan to test against. ReadScanCatalog reads the two folder settings and the stored
 * paths and feeds each movie to Add; Seal then sorts and dedupes the file hashes so NamesFile can
 * binary-search them. A file is held only as hashes: seed 1 over its normalized stored spelling
 * and seed 2 over its normalized local path when one is found, both case-folded for network paths.
 * Two spellings match when either hash agrees, so a hash collision also counts as a match.
 */
#include "scan/KnownMovies.h"

#include "catalog/CatalogPaths.h"
#include "catalog/CatalogStore.h"
#include "check/FoldedText.h"
#include "check/MoviePaths.h"
#include "files/RegularFile.h"
#include "settings/Settings.h"
#include "catalog/SqliteFailure.h"
#include "check/TitleKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace selvaro {
namespace {

bool isNetworkPath(QStringView path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// Hands each hash one file is known by to `use` until it returns false.
// Network names compare without regard to case, local ones exactly; a path is
// known by its stored spelling and, when it can be reached, by the local file
// it leads to.
template <typename Use>
void forEachFileKey(const QString& stored, const QString& local, Use&& use)
{
    const bool network = isNetworkPath(stored);
    // Stored and local hashes use seeds 1 and 2, and whether a path is a network path is decided
    // by the stored path for both; on a network path both are hashed case-folded.
    const auto key = [&](QStringView text, size_t seed) {
        return network ? qHash(FoldedText(text).View(), seed) : qHash(text, seed);
    };
    // Spelled in the one form paths are compared in: "sub\..\sub\F.mkv" is "sub\F.mkv".
    if (!use(key(NormalStoredPath(stored), 1)))
        return;
    if (!local.isEmpty())
        use(key(NormalLocalPath(local), 2));
}

} // namespace

std::vector<size_t> KnownMovies::FileKeys(const QString& stored, const QString& local)
{
    std::vector<size_t> keys;
    forEachFileKey(stored, local, [&](size_t key) {
        keys.push_back(key);
        return true;
    });
    return keys;
}

void KnownMovies::Add(const PathLocator& locator, const QString& type, const QString& files, const QString& title)
{
    ++m_movies;
    const QStringView list(files);
    qsizetype start = 0;
    // Runs one past the end so the last piece, which has no trailing ';', is emitted too: "a.mkv;
    // ;b.mkv" yields a.mkv and b.mkv, the blank piece being skipped.
    for (qsizetype i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != QLatin1Char(';'))
            continue;
        const QStringView piece = list.sliced(start, i - start).trimmed();
        start = i + 1;
        if (piece.isEmpty())
            continue;
        const LocatedPath located = locator.Locate(piece);
        forEachFileKey(piece.toString(), located.LocalPath(), [&](size_t key) {
            // Keys from every movie pile up here, duplicates included, until Seal.
            m_files.push_back(key);
            return true;
        });
    }
    if (!title.trimmed().isEmpty())
        m_titles.insert(LooseTitleKey(title));
    // m_typeSet catches repeats; m_types keeps the order in which types were first seen.
    if (!m_typeSet.contains(type)) {
        m_typeSet.insert(type);
        m_types.append(type);
    }
}

void KnownMovies::Seal()
{
    std::sort(m_files.begin(), m_files.end());
    m_files.erase(std::unique(m_files.begin(), m_files.end()), m_files.end());
}

bool KnownMovies::NamesFile(const QString& stored, const QString& local) const
{
    bool named = false;
    forEachFileKey(stored, local, [&](size_t key) {
        // Stops at the first key found, so named ends true when either the stored or the local key
        // matches.
        named = std::binary_search(m_files.begin(), m_files.end(), key);
        return !named;
    });
    return named;
}

bool KnownMovies::HasTitle(const QString& title) const
{
    return m_titles.contains(LooseTitleKey(title));
}

Result<ScanCatalog> ReadScanCatalog(const QString& folder, const QString& mountTable)
{
    const QDir dir(folder);
    const QString catalogPath = QFileInfo(dir.filePath(QString::fromUtf8(CatalogFileName))).absoluteFilePath();
    if (!QFileInfo::exists(catalogPath))
        return Failure{ENOENT, QStringLiteral("目录文件不存在：%1").arg(catalogPath)};
    // Refused before SQLite is asked to open it.
    if (const std::optional<mode_t> special = SpecialFileAt(catalogPath))
        return catalogFailure(catalogPath, SQLITE_CANTOPEN,
                              QStringLiteral("不是普通文件（%1），不能作为目录打开").arg(SpecialFileKind(*special)));

    ScanCatalog catalog;
    const QString settings = dir.filePath(QString::fromUtf8(SettingsFileName));
    const QString section = QString::fromUtf8(SettingsSection);
    // The folder settings are read first: the locator built from them below turns each stored file
    // into a local path.
    catalog.movieFolder = ReadSetting(settings, section, QString::fromUtf8(MovieFolderKey));
    catalog.pictureFolder = ReadSetting(settings, section, QString::fromUtf8(PictureFolderKey));

    // Read as a check reads: the store's own opening and table rules, and
    // nothing in the file or beside it written.
    const Result<CatalogConnection> opened = OpenCatalogForReading(folder, DefaultBusyTimeout, mountTable);
    if (!opened)
        return opened.failure();
    const Result<std::vector<StoredPaths>> movies = ReadPaths(opened.value());
    if (!movies)
        return movies.failure();
    const PathLocator locator(PathResolver(mountTable), catalog.movieFolder, catalog.pictureFolder);
    for (const StoredPaths& movie : movies.value())
        catalog.known.Add(locator, movie.type, movie.ul, movie.name);
    catalog.known.Seal();
    return catalog;
}

} // namespace selvaro
