/*
 * Adapts one shared movie listing to the grid and to the search. Grid rows and search movies use
 * the same index into the listing. Shared texts are numbered with all types first and then all
 * dates, and SplitOf uses that same numbering.
 */
#pragma once

#include "catalog/MovieListing.h"
#include "search/SearchIndex.h"
#include "toolkit/GridSource.h"

#include <memory>

namespace selvaro {

// The catalog's listing as the grid shows it (type, title, date, each row
// keeping its movie's row id) and as the search reads it, both from the
// listing's own buffers.
class ListedMovies final : public GridSource, public search::SearchTexts
{
public:
    // Shares ownership, keeping the listing alive at least as long as this object.
    explicit ListedMovies(std::shared_ptr<const MovieListing> listing) : m_listing(std::move(listing)) {}

    const MovieListing& Listing() const { return *m_listing; }

    // The grid gets the size narrowed to int, while Count gives it unnarrowed to the search.
    int RowCount() const override { return int(m_listing->Size()); }
    QStringView Text(int row, int column) const override
    {
        switch (column) {
        case 0:
            return m_listing->Type(std::size_t(row));
        case 1:
            return m_listing->Title(std::size_t(row));
        case 2:
            return m_listing->Date(std::size_t(row));
        default:
            // Any column past the date yields an empty view.
            return {};
        }
    }
    qint64 Data(int row) const override { return m_listing->RowId(std::size_t(row)); }

    std::size_t Count() const override { return m_listing->Size(); }
    search::MovieTexts Of(std::size_t movie) const override
    {
        return {m_listing->Title(movie), m_listing->Actors(movie), m_listing->Type(movie), m_listing->Date(movie)};
    }
    void Prefetch(std::size_t movie, bool texts) const override { m_listing->Prefetch(movie, texts); }
    // The types, then the dates.
    std::size_t SharedCount() const override
    {
        return std::size_t(m_listing->Types().size()) + m_listing->DateCount();
    }
    QStringView Shared(std::size_t at) const override
    {
        const std::size_t types = std::size_t(m_listing->Types().size());
        // With 3 types, index 3 maps to DateAt(0), the first date.
        return at < types ? QStringView(m_listing->Types()[qsizetype(at)]) : m_listing->DateAt(at - types);
    }
    Split SplitOf(std::size_t movie) const override
    {
        // The second pair indexes into Shared: the type index as is, and the date index offset by
        // the type count.
        return {{m_listing->Title(movie), m_listing->Actors(movie)},
                {std::size_t(m_listing->TypeIndex(movie)),
                 std::size_t(m_listing->Types().size()) + m_listing->DateIndex(movie)}};
    }

private:
    std::shared_ptr<const MovieListing> m_listing;
};

} // namespace selvaro
