#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QString>

#include <list>

namespace selvaro {

// The thumbnails the wall holds in memory, by file and size, within a budget
// of bytes: the least recently drawn go first. A wall of a million movies
// holds what a few screens show, never more than the budget.
class PictureMemory
{
public:
    explicit PictureMemory(qsizetype budgetBytes) : m_budget(budgetBytes) {}

    struct Key
    {
        QString path;
        int pixels = 0;
        bool operator==(const Key&) const = default;
    };

    // The picture kept for `key`, marked as the most recently used; null
    // when there is none. `age` receives the milliseconds since it was kept.
    const QImage* Find(const Key& key, qint64* age = nullptr);
    void Keep(const Key& key, QImage image);
    void Forget(const QString& path);
    void Clear();

    qsizetype Bytes() const { return m_bytes; }
    qsizetype Budget() const { return m_budget; }
    qsizetype Count() const { return m_entries.size(); }

private:
    struct Entry
    {
        Key key;
        QImage image;
        qint64 keptAt = 0;
    };
    using Entries = std::list<Entry>; // most recently used first

    void Drop(Entries::iterator entry);

    qsizetype m_budget;
    qsizetype m_bytes = 0;
    Entries m_entries;
    QHash<Key, Entries::iterator> m_index;
    QElapsedTimer m_clock;
};

inline size_t qHash(const PictureMemory::Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.pixels);
}

} // namespace selvaro
