/*
 * Settles the folder to open by looping: each round inspects the current choice, and every problem
 * is told and may lead to another pick, which the next round inspects. The askForFolder lambda and
 * the loop share `current` and `startIn`. The loop ends with a folder to open, or with nothing
 * once the operator cancels any message or the folder dialog.
 */
#include "editor/CatalogFolderPrompt.h"

#include "backups/CatalogBackup.h"
#include "editor/FailureMessage.h"
#include "catalogfolder/FolderCheck.h"
#include "toolkit/FolderDialog.h"
#include "toolkit/MessageBox.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace selvaro {

namespace {

const QString FolderDialogCaption = QStringLiteral("选择媒体服务器的目录（tarvio.mdb 和 mediaserver.ini 所在的目录）");

QString firstRunText()
{
    return QStringLiteral("请选择媒体服务器的目录。\n\n"
                          "这个目录里有媒体服务器的电影目录文件 tarvio.mdb 和设置文件 mediaserver.ini；"
                          "本程序在那里查看和修改电影目录，以后启动时会自动打开它。");
}

QString unusableText(const FolderChoice& choice, const Failure& failure)
{
    // Only a remembered folder that no longer exists (ENOENT) gets the unmounted-share wording;
    // every other failure gets the general one.
    const QString intro = choice.origin == FolderOrigin::Remembered && failure.number == ENOENT
                              ? QStringLiteral("上次打开的目录已不存在（也许是网络共享没有挂载）：\n%1\n\n").arg(choice.folder)
                              : QStringLiteral("无法打开目录：\n%1\n\n").arg(choice.folder);
    return intro + FailureMessage(failure) + QStringLiteral("\n\n请选择另一个目录。");
}

} // namespace

std::optional<FolderToOpen> SettleCatalogFolder(const FolderChoice& choice, MessageBox& messages,
                                                FolderDialog& folders, QWidget* parent)
{
    FolderChoice current = choice;
    // On a first run the dialog opens in the home folder; later rounds set where it starts.
    QString startIn = QDir::homePath();
    // Asks for another folder; false when the operator cancelled.
    const auto askForFolder = [&] {
        const QString picked = folders.AskForFolder(parent, FolderDialogCaption, startIn);
        if (picked.isEmpty())
            return false;
        // The pick is made absolute and cleaned, so messages and the result carry one form of the
        // path.
        current = FolderChoice{QDir::cleanPath(QFileInfo(picked).absoluteFilePath()), FolderOrigin::Chosen};
        return true;
    };

    // A first run needs both the OK and a picked folder; cancelling either returns nothing.
    if (current.origin == FolderOrigin::None
        && (messages.Show(parent, firstRunText(), MsgStyleOkCancel) != MsgAnswerOk || !askForFolder()))
        return std::nullopt;

    for (;;) {
        // By default the dialog opens beside the folder just tried.
        startIn = QFileInfo(current.folder).absolutePath();
        const Result<FolderState> state = InspectCatalogFolder(current.folder);
        if (!state) {
            if (messages.Show(parent, unusableText(current, state.failure()), MsgStyleOkCancel) != MsgAnswerOk
                || !askForFolder())
                return std::nullopt;
            continue;
        }
        // With backups of a catalog that is gone, the window offers to
        // restore one, or to make a new catalog, as it opens.
        const bool backedUp = !state.value().hasCatalog
            && !ListBackups(CatalogFileIn(current.folder)).empty();
        // The question is skipped for the program's own folder, and for a writable folder with
        // backups. Such a folder with backups but not writable still hears that nothing can be
        // made there.
        if (!state.value().hasCatalog && current.origin != FolderOrigin::ProgramFolder && !(backedUp && state.value().writable)) {
            startIn = current.folder;
            const QString missing = QStringLiteral("目录中没有电影目录文件 tarvio.mdb：\n%1\n\n").arg(current.folder);
            if (!state.value().writable) {
                if (messages.Show(parent, missing + QStringLiteral("这个目录不能写入，无法在这里新建。请选择另一个目录。"),
                                  MsgStyleOkCancel) != MsgAnswerOk
                    || !askForFolder())
                    return std::nullopt;
                continue;
            }
            // Any answer but 新建 offers another folder rather than ending; only cancelling that
            // dialog ends.
            if (messages.Show(parent, missing + QStringLiteral("要在这里新建一个空的电影目录吗？"), MsgStyleNewCancel)
                != MsgAnswerOk) {
                if (!askForFolder())
                    return std::nullopt;
                continue;
            }
        }
        // This notice also covers a read-only program folder that has no catalog.
        if (!state.value().writable)
            messages.Show(parent,
                          QStringLiteral("目录不能写入，只能查看：\n%1\n\n电影目录以只读方式打开；添加、修改和删除都不可用。")
                              .arg(current.folder),
                          MsgStyleOk);
        // readOnly is simply the negation of writable.
        return FolderToOpen{current.folder, current.origin, !state.value().writable};
    }
}

} // namespace selvaro
