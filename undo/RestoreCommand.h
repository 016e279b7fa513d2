#pragma once

#include "undo/CatalogCommand.h"

#include <QString>

namespace selvaro {

// A restore of a backup: undone by restoring the backup of the catalog taken
// just before it, redone by restoring the chosen backup again. Either way the
// catalog is backed up first, as every restore does.
class RestoreCommand final : public CatalogCommand
{
public:
    RestoreCommand(QString catalogPath, QString restoredBackup, QString backupBefore);

    Status Revert() override;
    Status Apply() override;

private:
    QString m_catalogPath;
    QString m_restoredBackup;
    QString m_backupBefore;
};

} // namespace selvaro
