#pragma once

#include "check/FileSystem.h"

#include <QByteArray>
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
    // Starts fetching what a Find of `name` will read first, so that it is at
    // hand by then: the lookups jump about a table larger than the caches.
    void Prefetch(QByteArrayView name) const;

    // Calls `entry(name, kind)` for each entry not marked, in no set order.
    template <typename Entry>
    void ForEachUnmarked(Entry&& entry) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.state == Used)
                entry(QByteArrayView(m_names.constData() + slot.offset, slot.size), EntryKind(slot.kind));
        }
    }

private:
    enum : quint8 { Empty, Used, Marked };
    // Everything a lookup needs beside the name's bytes, in one place: the
    // table is far larger than the processor's caches.
    struct Slot
    {
        quint32 hash = 0; // the upper half of the name's hash
        quint32 offset = 0;
        quint16 size = 0;
        quint8 kind = 0;
        quint8 state = Empty;
    };

    QByteArray m_names;
    std::vector<Slot> m_slots; // open addressing, at most half full
    quint64 m_mask = 0;
};

} // namespace selvaro
