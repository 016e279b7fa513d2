// 文件 → 恢复备份… and 编辑 → 撤销 / 重做 at the window.
#include "CatalogBackup.h"
#include "CatalogHistory.h"
#include "Form_Server.h"
#include "RestoreCommand.h"
#include "SafetyMessages.h"
#include "serverset.h"

#include <QDateTime>

namespace selvaro {

// Lists the backups, restores the chosen one after a backup of the catalog
// as it is, and starts up again on the restored catalog.
void Form_Server::RestoreFromBackup()
{
    const QString catalogPath = m_state.CatalogConnection.isOpen()
        ? m_state.CatalogConnection.filePath()
        : QDir(m_programFolder).filePath(QString::fromLatin1(CatalogFileName));
    const std::vector<ListedBackup> backups = ListBackups(catalogPath);
    if (backups.empty()) {
        MsgBox(NoBackupsMessage(BackupFolderOf(catalogPath)), MsgStyleOk);
        return;
    }
    const std::optional<QString> chosen = m_safetyDialogs->ChooseBackup(this, backups);
    if (!chosen)
        return;
    const auto listed = std::find_if(backups.begin(), backups.end(),
                                     [&](const ListedBackup& backup) { return backup.path == *chosen; });
    if (listed == backups.end() || MsgBox(RestoreQuestion(*listed), MsgStyleOkCancel) != MsgAnswerOk)
        return;

    const Result<QString> before = RestoreBackup(catalogPath, *chosen, QDateTime::currentDateTime(),
                                                 m_catalogBusyTimeout);
    if (!before) {
        ReportFailure(before.failure());
        return;
    }
    m_backupSettled = true;
    m_history->Record(std::make_unique<RestoreCommand>(catalogPath, *chosen, before.value()));
    MsgBox(RestoredMessage(before.value()), MsgStyleOk);
    Check(serverset::StartUp(*this));
}

void Form_Server::UndoChange()
{
    if (!Check(m_history->Undo()))
        return;
    Check(serverset::StartUp(*this));
}

void Form_Server::RedoChange()
{
    if (!Check(m_history->Redo()))
        return;
    Check(serverset::StartUp(*this));
}

} // namespace selvaro
