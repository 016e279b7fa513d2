// 文件 → 恢复备份… and 编辑 → 撤销 / 重做 at the window.
#include "backups/CatalogBackup.h"
#include "catalogfolder/CatalogFileFormat.h"
#include "catalogfolder/CatalogFolder.h"
#include "undo/CatalogHistory.h"
#include "editor/FailureMessage.h"
#include "editor/Form_Server.h"
#include "undo/RestoreCommand.h"
#include "editor/safety/SafetyMessages.h"
#include "editor/batch/ListSelection.h"
#include "editor/serverset.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace selvaro {

namespace {

// No file at all under the catalog's name: a link that leads nowhere is a
// file the restore must not write through.
bool catalogFileMissing(const QString& catalogPath)
{
    const QFileInfo file(catalogPath);
    return !file.exists() && !file.isSymLink();
}

} // namespace

// Lists the backups, restores the chosen one and starts up again on the
// restored catalog. A usable catalog is backed up first and the restore can
// be undone; a missing one, or one SQLite cannot use (the start-up failed on
// it), is replaced, the unusable file kept aside under another name.
void Form_Server::RestoreFromBackup()
{
    if (RefuseWhileBusy(QStringLiteral("恢复备份")))
        return;
    RestoreFromBackupInto(m_state.CatalogConnection.isOpen()
                              ? m_state.CatalogConnection.filePath()
                              : CatalogFileIn(m_programFolder));
}

void Form_Server::RestoreFromBackupInto(const QString& catalogPath)
{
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
    if (listed == backups.end())
        return;
    // An Access catalog is converted, not replaced (the start-up offers it).
    if (const Result<CatalogFileFormat> format = ReadCatalogFileFormat(catalogPath);
        format && format.value().kind == CatalogFileFormat::Access) {
        ReportFailure(Failure{26, QStringLiteral("目录文件[%1]是 Access 格式，没有恢复备份；请重新启动本程序，按提示把它转换为 SQLite 格式")
                                      .arg(QDir::toNativeSeparators(catalogPath))});
        return;
    }
    const bool missing = catalogFileMissing(catalogPath);
    const bool usable = !missing && !UnusableCatalogReason(catalogPath, m_catalogBusyTimeout);
    if (MsgBox(RestoreQuestion(*listed, usable, missing), MsgStyleOkCancel) != MsgAnswerOk)
        return;

    const Result<RestoreOutcome> restored =
        RestoreCatalog(catalogPath, *chosen, QDateTime::currentDateTime(), m_catalogBusyTimeout);
    if (!restored) {
        ReportFailure(restored.failure());
        return;
    }
    m_backupSettled = true;
    // Undone by restoring the backup taken first; with none (the file was
    // missing or unusable) there is nothing to go back to but the kept file.
    if (!restored.value().backupBefore.isEmpty())
        m_history->Record(std::make_unique<RestoreCommand>(catalogPath, *chosen, restored.value().backupBefore));
    MsgBox(RestoredMessage(RestoreOutcomeLines(restored.value(), catalogPath)), MsgStyleOk);
    Check(serverset::StartUp(*this));
}

// At start-up, a catalog file that SQLite cannot use: with backups there the
// operator is offered a restore at once, rather than only the error.
void Form_Server::ReportFailedStartUp(const Failure& failure)
{
    const QString catalogPath = CatalogFileIn(m_programFolder);
    const Result<CatalogFileFormat> format = ReadCatalogFileFormat(catalogPath);
    const std::optional<QString> reason = format && format.value().kind != CatalogFileFormat::Access
        ? UnusableCatalogReason(catalogPath, m_catalogBusyTimeout)
        : std::nullopt;
    const std::vector<ListedBackup> backups = reason ? ListBackups(catalogPath) : std::vector<ListedBackup>();
    if (backups.empty()) {
        Failure shown = failure;
        // Declined conversion: the way to it is named, not just SQLite's "not a database".
        if (format && format.value().kind == CatalogFileFormat::Access)
            shown.description += QStringLiteral("。\n这是 Access 格式的目录文件：用 文件 → 打开目录… 再次打开这个目录时可以把它转换为 "
                                                "SQLite 格式，也可以在终端运行 selvaro-catalog import-access %1")
                                     .arg(catalogPath);
        ReportFailure(shown);
        return;
    }
    if (MsgBox(RestoreOffer(FailureMessage(failure), *reason, backups), MsgStyleOkCancel) == MsgAnswerOk)
        RestoreFromBackupInto(catalogPath);
}

bool Form_Server::OfferRestoreOfMissingCatalog()
{
    const QString catalogPath = CatalogFileIn(m_programFolder);
    if (!catalogFileMissing(catalogPath))
        return false;
    const std::vector<ListedBackup> backups = ListBackups(catalogPath);
    if (backups.empty() || MsgBox(MissingCatalogRestoreOffer(catalogPath, backups), MsgStyleOkCancel) != MsgAnswerOk)
        return false;
    // Into this folder's catalog, even while the window still has another
    // folder's catalog open (打开目录…).
    RestoreFromBackupInto(catalogPath);
    // Declined at the list or the question: a new, empty catalog, as the
    // operator would have had without backups.
    return !catalogFileMissing(catalogPath);
}

void Form_Server::UndoChange()
{
    if (RefuseWhileBusy(QStringLiteral("撤销")))
        return;
    const SelectionMemory chosen = m_selection->Remember();
    if (!Check(m_history->Undo()))
        return;
    RefreshKeepingSelection(chosen);
}

void Form_Server::RedoChange()
{
    if (RefuseWhileBusy(QStringLiteral("重做")))
        return;
    const SelectionMemory chosen = m_selection->Remember();
    if (!Check(m_history->Redo()))
        return;
    RefreshKeepingSelection(chosen);
}

} // namespace selvaro
