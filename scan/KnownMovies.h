#pragma once

#include "catalog/MovieRecord.h"
#include "common/Result.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro {

class PathLocator;

// What the catalog already has, as a scan compares against it: the movie
// files its movies name (compared as the check compares paths: network names
// without regard to case, local names exactly), its titles (without regard to
// spaces, case and width) and its types.
class KnownMovies
{
public:
    // Adds one movie's files (its ";"-separated list), title and type.
    void Add(const PathLocator& locator, const QString& type, const QString& files, const QString& title);
    // Call once every movie is added.
    void Seal();

    // Whether a movie names the file stored as `stored`, found at `local` on this machine.
    bool NamesFile(const QString& stored, const QString& local) const;
    bool HasTitle(const QString& title) const;
    bool HasType(const QString& type) const { return m_types.contains(type); }
    const QStringList& Types() const { return m_types; }
    qint64 MovieCount() const { return m_movies; }

    // The hashes one file is known by.
    static std::vector<size_t> FileKeys(const QString& stored, const QString& local);

private:
    std::vector<size_t> m_files; // sorted after Seal
    QSet<QString> m_titles;
    QStringList m_types;
    QSet<QString> m_typeSet;
    qint64 m_movies = 0;
};

// The catalog of `folder` and its two folder settings, read through a
// read-only connection of its own: a scan never writes to the catalog.
struct ScanCatalog
{
    KnownMovies known;
    QString movieFolder;
    QString pictureFolder;
};
Result<ScanCatalog> ReadScanCatalog(const QString& folder, const QString& mountTable);

} // namespace selvaro
