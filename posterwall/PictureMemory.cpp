/*
 * Keeps thumbnails in a list ordered by last use, with a hash from key to list position. Find
 * moves a hit to the front, Keep evicts from the back until the new image fits, and Drop keeps the
 * byte count in step.
 */
#include "posterwall/PictureMemory.h"

namespace selvaro {

const QImage* PictureMemory::Find(const Key& key, qint64* age)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return nullptr;
    // splice relinks the node without moving it, so the iterator stored in m_index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    if (age)
        *age = m_clock.elapsed() - (*found)->keptAt;
    return &(*found)->image;
}

void PictureMemory::Keep(const Key& key, QImage image)
{
    if (!m_clock.isValid())
        m_clock.start();
    if (const auto found = m_index.constFind(key); found != m_index.cend())
        Drop(*found);
    const qsizetype size = image.sizeInBytes();
    // An image larger than the whole budget is not kept, and any older copy under its key is
    // already gone.
    if (size > m_budget)
        return;
    while (m_bytes + size > m_budget && !m_entries.empty())
        Drop(std::prev(m_entries.end()));
    m_entries.push_front(Entry{key, std::move(image), m_clock.elapsed()});
    m_index.insert(key, m_entries.begin());
    m_bytes += size;
}

void PictureMemory::Forget(const QString& path)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        // Taken before Drop erases the entry.
        const auto next = std::next(entry);
        if (entry->key.path == path)
            Drop(entry);
        entry = next;
    }
}

void PictureMemory::Clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void PictureMemory::Drop(Entries::iterator entry)
{
    m_bytes -= entry->image.sizeInBytes();
    m_index.remove(entry->key);
    m_entries.erase(entry);
}

} // namespace selvaro
