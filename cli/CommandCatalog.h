#pragma once

#include "catalog/CatalogStore.h"
#include "catalog/ScratchCatalog.h"
#include "common/Result.h"
#include "cli/Subcommand.h"

#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace selvaro::cli {

// The catalog file of the folder a subcommand works on.
QString CommandCatalogPath(const CommandRun& run);

// The folder holds a catalog in SQLite's format: a report or a change never
// makes a new one, and an Access catalog is converted by import-access first.
Status RequireSqliteCatalog(const CommandRun& run);

// The folder has no catalog; when backups of one are there (it was deleted),
// the failure says so and how to restore one.
Failure MissingCatalogFailure(const CommandRun& run);

// A new, empty catalog where the folder has none, as the window's 新建
// makes it, its path printed. Refused, changing nothing, where tarvio.mdb is
// there in any form (a file of any kind, a link, a link that leads nowhere).
Status CreateEmptyCatalog(const CommandRun& run);

// An import into a folder without a catalog builds the new catalog under a
// temporary name beside its place, and moves it into place only once the
// import has committed: a failed or killed import leaves the folder as it was
// (what a killed one leaves is removed by the next run). Refused where
// backups of a deleted catalog are there: those are restored, or `init`
// asked for, first.
class CatalogMadeForImport
{
public:
    // Makes the new catalog when the folder has none; `status()` false with
    // the failure otherwise.
    explicit CatalogMadeForImport(const CommandRun& run);

    const Status& status() const { return m_status; }
    bool made() const { return m_scratch.has_value(); }
    // The catalog to import into: the folder's own, or the one being made.
    Result<CatalogConnection> Open() const;
    // The import committed and every connection to it is closed: a catalog
    // made here moves into place.
    Status Keep();

private:
    const CommandRun& m_run;
    Status m_status;
    std::optional<ScratchCatalog> m_scratch;
};

// The folder and its catalog can be written; a read-only folder is refused
// before anything is tried.
Status RequireWritableFolder(const CommandRun& run);

// Whether both paths lead to one file (links and other spellings included).
bool SameFile(const QString& left, const QString& right);

// --no-backup for the subcommands that change the catalog.
void AddNoBackupOption(QCommandLineParser& parser);

// The backup before a change, as the window takes it before the first change
// of a run: its path printed; a failed backup stops the change unless
// --no-backup says to go on without one.
Status BackUpBeforeChange(const CommandRun& run);

} // namespace selvaro::cli
