#include "FolderIndex.h"

#include <QHashFunctions>

#include <bit>

namespace selvaro {
namespace {

quint64 hashOf(QByteArrayView name)
{
    return quint64(qHash(name, size_t(0x5e1a0)));
}

} // namespace

FolderIndex::FolderIndex(FolderListing listing)
    : m_listing(std::move(listing)), m_marked(m_listing.entries.size(), false)
{
    // At most half full, so a probe ends soon.
    const size_t size = std::bit_ceil(std::max<size_t>(16, m_listing.entries.size() * 2));
    m_slots.assign(size, 0);
    m_mask = size - 1;
    for (size_t i = 0; i < m_listing.entries.size(); ++i) {
        const quint64 hash = hashOf(m_listing.Name(m_listing.entries[i]));
        quint64 slot = hash & m_mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = (hash & ~quint64(0xFFFFFFFF)) | quint64(i + 1);
    }
}

EntryKind FolderIndex::Find(QByteArrayView name, bool mark)
{
    if (m_slots.empty())
        return EntryKind::Unknown;
    const quint64 hash = hashOf(name);
    for (quint64 slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
        const quint64 value = m_slots[slot];
        if (value == 0)
            return EntryKind::Unknown;
        if ((value ^ hash) >> 32 != 0)
            continue;
        const size_t entry = size_t(value & 0xFFFFFFFF) - 1;
        if (m_listing.Name(m_listing.entries[entry]) != name)
            continue;
        if (mark)
            m_marked[entry] = true;
        return m_listing.entries[entry].kind;
    }
}

} // namespace selvaro
