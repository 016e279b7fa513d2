#pragma once

#include "FileSystem.h"

#include <QByteArrayView>

#include <vector>

namespace selvaro {

// A folder's listing, looked up by a name's exact bytes. Entries found by a
// lookup that asks for it are marked: a name the catalog spells exactly is
// no stray, which spares the case-blind comparison for all but the others.
class FolderIndex
{
public:
    FolderIndex() = default;
    explicit FolderIndex(FolderListing listing);

    // The kind of the entry spelled `name`; Unknown when none is (a share may
    // still have it in another case) or the listing does not say.
    EntryKind Find(QByteArrayView name, bool mark);

    const FolderListing& Listing() const { return m_listing; }
    bool Marked(size_t entry) const { return m_marked[entry]; }

private:
    FolderListing m_listing;
    std::vector<quint64> m_slots; // the name's hash above, its entry index + 1 below; 0 empty
    std::vector<bool> m_marked;
    quint64 m_mask = 0;
};

} // namespace selvaro
