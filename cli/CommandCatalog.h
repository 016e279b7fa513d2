#pragma once

#include "CatalogStore.h"
#include "Result.h"
#include "Subcommand.h"

#include <QCommandLineParser>
#include <QString>

namespace selvaro::cli {

// The catalog file of the folder a subcommand works on.
QString CommandCatalogPath(const CommandRun& run);

// The folder holds a catalog in SQLite's format: a report or a change never
// makes a new one, and an Access catalog is converted by import-access first.
Status RequireSqliteCatalog(const CommandRun& run);

// The folder has no catalog; when backups of one are there (it was deleted),
// the failure says so and how to restore one.
Failure MissingCatalogFailure(const CommandRun& run);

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
