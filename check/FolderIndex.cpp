/*
 * Indexes a folder listing for lookup by exact name bytes, with an open-addressing table that
 * takes over the listing's name buffer. Find walks the table linearly from the slot chosen by the
 * low bits of the hash. It compares the stored upper half of the hash and the size before the
 * bytes, and can mark the slot it finds so that ForEachUnmarked leaves that slot out.
 */
#include "check/FolderIndex.h"

#include <QHashFunctions>

#include <bit>

namespace selvaro {
namespace {

quint64 hashOf(QByteArrayView name)
{
    return quint64(qHash(name, size_t(0x5e1a0)));
}

} // namespace

FolderIndex::FolderIndex(FolderListing listing) : m_names(std::move(listing.names))
{
    // At least twice the entries, rounded up to a power of two so that the mask replaces a modulo:
    // 100 entries give 256 slots with mask 255, and none give 16.
    const size_t size = std::bit_ceil(std::max<size_t>(16, listing.entries.size() * 2));
    m_slots.resize(size);
    m_mask = size - 1;
    for (const FolderEntry& entry : listing.entries) {
        // A slot's size field holds 16 bits, so a longer name stays out of the table and Find
        // returns Unknown for it.
        if (entry.size > 0xFFFF)
            continue; // no file system names a file so long; a lookup asks the file then
        const quint64 hash = hashOf(QByteArrayView(m_names.constData() + entry.offset, entry.size));
        quint64 at = hash & m_mask;
        // This always ends, because the table is at most half full.
        while (m_slots[at].state != Empty)
            at = (at + 1) & m_mask;
        m_slots[at] = Slot{quint32(hash >> 32), entry.offset, quint16(entry.size), quint8(entry.kind), Used};
    }
}

void FolderIndex::Prefetch(QByteArrayView name) const
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hashOf(name) & m_mask]);
}

EntryKind FolderIndex::Find(QByteArrayView name, bool mark)
{
    if (m_slots.empty())
        return EntryKind::Unknown;
    const quint64 hash = hashOf(name);
    const quint32 tag = quint32(hash >> 32);
    for (quint64 at = hash & m_mask;; at = (at + 1) & m_mask) {
        Slot& slot = m_slots[at];
        // Nothing is ever removed, so an empty slot ends the chain: the name is not in the
        // listing.
        if (slot.state == Empty)
            return EntryKind::Unknown;
        // The cheap tag and size tests come first, so the byte comparison, which reads m_names
        // elsewhere in memory, runs almost only on the real match.
        if (slot.hash != tag || slot.size != name.size()
            || QByteArrayView(m_names.constData() + slot.offset, slot.size) != name)
            continue;
        // A marked slot is still found by later lookups; marking only hides it from
        // ForEachUnmarked.
        if (mark)
            slot.state = Marked;
        return EntryKind(slot.kind);
    }
}

} // namespace selvaro
