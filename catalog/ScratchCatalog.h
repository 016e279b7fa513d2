#pragma once

#include "common/Result.h"

#include <QString>

namespace selvaro {

// A new catalog built beside its place under a temporary name
// (tarvio.mdb.new-<uuid>) and moved into place only once it is whole, so that
// a run killed part-way never leaves a catalog half-made where the catalog
// belongs. While it exists this process holds a lock on it: the tidying of
// another run (RemoveScratchLeftovers) leaves a scratch that is being built
// alone.
class ScratchCatalog
{
public:
    // Creates the scratch beside `catalogPath` with the table mov and its name
    // index, after removing what killed runs left there.
    static Result<ScratchCatalog> Create(const QString& catalogPath);

    ScratchCatalog(ScratchCatalog&& other) noexcept;
    ScratchCatalog& operator=(ScratchCatalog&&) = delete;
    ScratchCatalog(const ScratchCatalog&) = delete;
    ScratchCatalog& operator=(const ScratchCatalog&) = delete;
    // Removes the scratch and its journals unless it was moved into place.
    ~ScratchCatalog();

    const QString& Path() const { return m_scratch; }

    // Moves the scratch to the catalog's place, never over a file there.
    // Every connection to the scratch must be closed first (its journal is
    // gone then). Returns 0 or the errno, EEXIST when a catalog appeared
    // meanwhile; the scratch is gone either way.
    int MoveIntoPlace();

private:
    ScratchCatalog(QString catalogPath, QString scratch, int lock);

    QString m_catalog;
    QString m_scratch;
    int m_lock = -1; // the open scratch, locked with flock
};

// Removes the scratch catalogs beside `catalogPath` (and their journals) that
// runs of this program left when they were killed: only names of exactly that
// pattern, only regular files, only those no running process holds. Returns
// how many scratch catalogs went.
int RemoveScratchLeftovers(const QString& catalogPath);

} // namespace selvaro
