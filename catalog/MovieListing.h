#pragma once

#include "common/Result.h"
#include "catalog/UnitBuffer.h"

#include <QStringList>
#include <QStringView>

#include <atomic>
#include <memory>
#include <vector>

namespace selvaro {

class CatalogConnection;

// The catalog as the list shows it and the search reads it: each movie's
// type, title, date, actors and row id, in the listing's order (by type in
// pinyin order, rows of one type in table order). Read once and never
// changed afterwards, so that the grid, the search and the title order share
// it across threads without a copy. The titles and actors of each type lie
// in one buffer of UTF-16 units, in the listing's order; the few types and
// the repeated dates are kept once each.
class MovieListing
{
public:
    std::size_t Size() const { return m_rows.size(); }
    qint64 RowId(std::size_t movie) const { return m_rows[movie].rowid; }
    QStringView Type(std::size_t movie) const { return m_types[qsizetype(m_rows[movie].type)]; }
    QStringView Title(std::size_t movie) const
    {
        const Row& row = m_rows[movie];
        return QStringView(TextsOf(row) + row.text, qsizetype(row.titleLength));
    }
    QStringView Actors(std::size_t movie) const
    {
        const Row& row = m_rows[movie];
        return QStringView(TextsOf(row) + row.text + row.titleLength, qsizetype(row.actorsLength));
    }
    QStringView Date(std::size_t movie) const { return DateAt(m_rows[movie].date); }
    // Brings the movie's row into the processor's cache, or (`texts`) its
    // title and actors, whose row should have been brought before.
    void Prefetch(std::size_t movie, bool texts) const
    {
        if (!texts)
            __builtin_prefetch(&m_rows[movie]);
        else
            __builtin_prefetch(TextsOf(m_rows[movie]) + m_rows[movie].text);
    }
    // The place of the movie's date among the distinct dates kept, of which
    // there are DateCount().
    std::size_t DateIndex(std::size_t movie) const { return m_rows[movie].date; }
    std::size_t DateCount() const { return m_dateStarts.size() - 1; }
    QStringView DateAt(std::size_t index) const
    {
        return QStringView(m_dates.Data() + m_dateStarts[index], qsizetype(m_dateStarts[index + 1] - m_dateStarts[index]));
    }
    // The place of the movie's type in Types().
    qsizetype TypeIndex(std::size_t movie) const { return qsizetype(m_rows[movie].type); }
    // The distinct types, in the listing's order.
    const QStringList& Types() const { return m_types; }
    // Whether `other` lists the same titles in the same order (a change that
    // kept every title keeps the title order). Told by a fingerprint of each
    // listing's titles and types, taken while it was read, so that asking
    // reads neither list: two different lists share one by a chance of one
    // in 2^64, and a title order kept by it would show titles out of order,
    // never a wrong movie (the rows keep their row ids).
    bool SameTitles(const MovieListing& other) const
    {
        return Size() == other.Size() && m_titlesFingerprint == other.m_titlesFingerprint;
    }

private:
    friend class ListingReader;

    struct Row
    {
        qint64 rowid;
        quint32 text; // title, then actors, in the texts of the row's type
        quint32 titleLength;
        quint32 actorsLength;
        quint32 date;
        quint32 type;
        quint32 place; // in the listing's order, while the rows are laid out in it
    };
    static_assert(sizeof(Row) == 32, "the place takes room the row's alignment leaves");
    const char16_t* TextsOf(const Row& row) const { return m_texts[row.type].Data(); }

    std::vector<Row> m_rows;
    // By type: each grows by itself while the catalog is read, so that no
    // buffer of every text is ever copied whole, and none needs laying out
    // again in the listing's order.
    std::vector<UnitBuffer> m_texts;
    UnitBuffer m_dates;
    std::vector<quint32> m_dateStarts{0};
    QStringList m_types;
    quint64 m_titlesFingerprint = 0;
};

// A listed text as a string; an empty one (NULL in the catalog included) is
// empty text, never a null string.
QString TextOf(QStringView text);

// Past this many UTF-16 units of titles and actors (512 MB) the listing is
// refused with a message rather than grown until memory runs out.
inline constexpr std::size_t MostListedUnits = std::size_t(1) << 28;

// Reads the listing. It may run on any thread while the window's thread
// waits for it: it asks the connection for nothing but its one statement.
Result<std::shared_ptr<const MovieListing>> ReadListing(const CatalogConnection& catalog,
                                                        std::size_t mostUnits = MostListedUnits);

} // namespace selvaro
