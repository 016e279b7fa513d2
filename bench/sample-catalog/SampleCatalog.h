#pragma once

#include "catalog/MovieRecord.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace selvaro::bench {

inline constexpr int SampleTypeCount = 30;
inline constexpr std::uint32_t SampleSeed = 20240611;

// The SampleTypeCount types of the sample catalog.
QStringList SampleTypes();

// Movies as an operator would have entered them, one after another: distinct
// Chinese titles, two to five actors, one or two movie files on the server's
// share, a picture path, a date and a synopsis of a few sentences, with the
// types spread over SampleTypes(). The same seed gives the same movies.
class SampleMovieSource
{
public:
    explicit SampleMovieSource(std::uint32_t seed = SampleSeed) : m_random(seed) {}

    MovieRecord Next();

private:
    std::mt19937 m_random;
    QSet<QString> m_titles;
    int m_index = 0;
};

// The first `count` movies of SampleMovieSource(seed).
std::vector<MovieRecord> SampleMovies(int count, std::uint32_t seed = SampleSeed);

// Creates the catalog of `folder` through the store (so it has the store's
// table and index) and appends SampleMovies(count, seed) in one transaction
// straight through SQLite, one movie at a time, so a large catalog never sits
// in memory whole. Returns an error text, empty on success.
QString WriteSampleCatalog(const QString& folder, int count, std::uint32_t seed = SampleSeed);

// The folder of a sample catalog of `count` movies kept under `cacheRoot`
// (made there on the first call, into a scratch folder moved into place, so a
// run stopped half-way leaves no half catalog): a large catalog takes long to
// generate, and every run measures the same one. Copy it before changing it.
// Returns the folder, or an error text in `error`.
QString CachedSampleCatalog(const QString& cacheRoot, int count, QString& error, std::uint32_t seed = SampleSeed);

// The same for any movies: `movieAt(i)` gives movie i of `count`.
QString WriteCatalog(const QString& folder, int count, const std::function<MovieRecord(int)>& movieAt);

} // namespace selvaro::bench
