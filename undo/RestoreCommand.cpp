/*
 * Undoes a restore by restoring the backup taken just before it, and redoes it by restoring the
 * chosen backup again. Both go through RestoreBackup with the current time. The text RestoreBackup
 * returns on success is dropped, and only its failure is passed on.
 */
#include "undo/RestoreCommand.h"

#include "backups/CatalogBackup.h"

#include <QDateTime>

namespace selvaro {

RestoreCommand::RestoreCommand(QString catalogPath, QString restoredBackup, QString backupBefore)
    : CatalogCommand(QStringLiteral("恢复备份")), m_catalogPath(std::move(catalogPath)),
      m_restoredBackup(std::move(restoredBackup)), m_backupBefore(std::move(backupBefore))
{
}

Status RestoreCommand::Revert()
{
    const Result<QString> restored = RestoreBackup(m_catalogPath, m_backupBefore, QDateTime::currentDateTime());
    if (!restored)
        return restored.failure();
    return Succeeded();
}

Status RestoreCommand::Apply()
{
    const Result<QString> restored = RestoreBackup(m_catalogPath, m_restoredBackup, QDateTime::currentDateTime());
    if (!restored)
        return restored.failure();
    return Succeeded();
}

} // namespace selvaro
