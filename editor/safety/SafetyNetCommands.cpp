// 文件 → 恢复备份… and 编辑 → 撤销 / 重做 at the window.
#include "backups/CatalogBackup.h"
#include "catalogfolder/CatalogFileFormat.h"
#include "catalogfolder/CatalogFolder.h"
#include "undo/CatalogHistory.h"
#include "editor/FailureMessage.h"
#include "editor/Form_Server.h"
#include "undo/RestoreCommand.h"
#include "editor/safety/BackupList.h"
#include "editor/safety/SafetyJobs.h"
#include "longwork/WorkGate.h"
#include "editor/safety/SafetyMessages.h"
#include "editor/transfer/TransferJob.h"
#include "transfer/TransferControl.h"
#include "editor/batch/ListSelection.h"
#include "editor/serverset.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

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

bool Form_Server::RestoreFromBackupInto(const QString& catalogPath, bool startUpAfterFailure)
{
    if (RefuseWhileBusy(QStringLiteral("恢复备份")))
        return false;
    std::vector<ListedBackup> listed = ListBackups(catalogPath);
    if (listed.empty()) {
        MsgBox(NoBackupsMessage(BackupFolderOf(catalogPath)), MsgStyleOk);
        return false;
    }
    std::optional<ListedBackup> chosen;
    {
        BackupList backups(std::move(listed), m_catalogBusyTimeout);
        backups.Start(m_work->FileReads());
        chosen = m_safetyDialogs->ChooseBackup(this, backups);
    } // the checks still running stop here
    if (!chosen)
        return false;
    // An Access catalog is converted, not replaced (the start-up offers it).
    if (const Result<CatalogFileFormat> format = ReadCatalogFileFormat(catalogPath);
        format && format.value().kind == CatalogFileFormat::Access) {
        ReportFailure(Failure{26, QStringLiteral("目录文件[%1]是 Access 格式，没有恢复备份；请重新启动本程序，按提示把它转换为 SQLite 格式")
                                      .arg(QDir::toNativeSeparators(catalogPath))});
        return false;
    }
    const bool missing = catalogFileMissing(catalogPath);
    // Whether the catalog there is usable takes SQLite's check of all of it.
    const auto unusable = std::make_shared<std::optional<QString>>();
    const std::chrono::milliseconds busyTimeout = m_catalogBusyTimeout;
    m_safetyJobs->Start(
        QStringLiteral("正在检查目录文件…"),
        [catalogPath, missing, busyTimeout, unusable](const TransferControl&) -> Result<QString> {
            if (!missing)
                *unusable = UnusableCatalogReason(catalogPath, busyTimeout);
            return QString();
        },
        [this, catalogPath, chosen = *chosen, missing, unusable, startUpAfterFailure](const Result<QString>&) {
            const bool usable = !missing && !*unusable;
            if (MsgBox(RestoreQuestion(chosen, usable, missing), MsgStyleOkCancel) != MsgAnswerOk) {
                if (startUpAfterFailure)
                    Check(serverset::StartUp(*this));
                return;
            }
            RestoreChosenBackup(catalogPath, chosen.path, startUpAfterFailure);
        });
    return true;
}

void Form_Server::RestoreChosenBackup(const QString& catalogPath, const QString& backupPath, bool startUpAfterFailure)
{
    const auto outcome = std::make_shared<RestoreOutcome>();
    const QDateTime now = QDateTime::currentDateTime();
    const std::chrono::milliseconds busyTimeout = m_catalogBusyTimeout;
    m_safetyJobs->Start(
        QStringLiteral("正在恢复备份…"),
        [catalogPath, backupPath, now, busyTimeout, outcome](const TransferControl& control) -> Result<QString> {
            // Once it has begun a restore is seen through: it is one
            // transaction, or a scratch file moved into place at the end.
            if (control.cancelled())
                return cancelledFailure();
            const Result<RestoreOutcome> restored = RestoreCatalog(catalogPath, backupPath, now, busyTimeout);
            if (!restored)
                return restored.failure();
            *outcome = restored.value();
            return QString();
        },
        [this, catalogPath, backupPath, outcome, startUpAfterFailure](const Result<QString>& result) {
            if (!result) {
                ReportFailure(result.failure());
                if (startUpAfterFailure)
                    Check(serverset::StartUp(*this));
                return;
            }
            m_backupSettled = true;
            // Undone by restoring the backup taken first; with none (the file
            // was missing or unusable) there is nothing to go back to but the
            // kept file.
            if (!outcome->backupBefore.isEmpty())
                m_history->Record(std::make_unique<RestoreCommand>(catalogPath, backupPath, outcome->backupBefore));
            MsgBox(RestoredMessage(RestoreOutcomeLines(*outcome, catalogPath)), MsgStyleOk);
            Check(serverset::StartUp(*this));
        });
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
    // folder's catalog open (打开目录…). Declined at the question or failed,
    // the start-up that follows makes a new, empty catalog, as the operator
    // would have had without backups.
    return RestoreFromBackupInto(catalogPath, true);
}

void Form_Server::UndoChange()
{
    TakeHistoryStep(true);
}

void Form_Server::RedoChange()
{
    TakeHistoryStep(false);
}

// The step runs off the window's thread on a connection of its own, so the
// window keeps answering and reading its own connection meanwhile.
void Form_Server::TakeHistoryStep(bool back)
{
    if (RefuseWhileBusy(back ? QStringLiteral("撤销") : QStringLiteral("重做")))
        return;
    const Result<CatalogHistory::Step> step = back ? m_history->TakeUndo() : m_history->TakeRedo();
    if (!step) {
        ReportFailure(step.failure());
        return;
    }
    const SelectionMemory chosen = m_selection->Remember();
    const QString folder = m_state.CatalogConnection.isOpen()
        ? QFileInfo(m_state.CatalogConnection.filePath()).absolutePath()
        : QString();
    const std::chrono::milliseconds busyTimeout = m_catalogBusyTimeout;
    const QString mountTable = m_mountTable;
    m_safetyJobs->Start(
        back ? QStringLiteral("正在撤销 %1…").arg(step.value().command->text())
             : QStringLiteral("正在重做 %1…").arg(step.value().command->text()),
        [step = step.value(), folder, busyTimeout, mountTable](const TransferControl& control) -> Result<QString> {
            // A step is one transaction: cancelled before it begins, or not at all.
            if (control.cancelled())
                return cancelledFailure();
            CatalogConnection catalog;
            std::optional<Failure> notOpened;
            // Opened when the step asks for it: a restore's step needs none.
            const CatalogAccess access = [&]() -> CatalogConnection* {
                if (!catalog.isOpen() && !notOpened && !folder.isEmpty()) {
                    Result<CatalogConnection> opened = OpenCatalog(folder, busyTimeout, mountTable);
                    if (opened)
                        catalog = std::move(opened).value();
                    else
                        notOpened = opened.failure();
                }
                return &catalog;
            };
            const Status ran = step.command->RunOn(access, step.back);
            if (!ran)
                return notOpened ? *notOpened : ran.failure();
            return QString();
        },
        [this, step = step.value(), chosen](const Result<QString>& result) {
            const Status outcome = result ? Status(Succeeded()) : Status(result.failure());
            m_history->Finish(step, outcome);
            if (!Check(outcome))
                return;
            RefreshKeepingSelection(chosen);
        });
}

} // namespace selvaro
