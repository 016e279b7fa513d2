// The click handlers of the command buttons (save, delete, refresh), the fill
// buttons and the picture preview.
#include "longwork/AwaitWork.h"
#include "backups/CatalogBackup.h"
#include "catalog/MovieBatch.h"
#include "undo/CatalogCommand.h"
#include "editor/CommandMessages.h"
#include "editor/FailureMessage.h"
#include "editor/Form_Server.h"
#include "paths/LocalPath.h"
#include "paths/PickedPath.h"
#include "editor/PictureJob.h"
#include "longwork/WorkGate.h"
#include "editor/serverset.h"
#include "toolkit/ComboBox.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"
#include "toolkit/ToolkitErrors.h"

#include <QPushButton>

#include <atomic>
#include <memory>

namespace selvaro {

namespace {

// The boxes a new entry must fill before it is saved; the type and the
// picture may stay empty.
constexpr int RequiredBoxes[] = {0, 1, 2, 4, 5};

bool entryComplete(const Form_Server& form)
{
    for (const int index : RequiredBoxes) {
        // A text of spaces counts as filled.
        if (form.Text2(index).Text().isEmpty())
            return false;
    }
    return true;
}

} // namespace

void Form_Server::Command3_Click(int Index)
{
    // A read-only folder: only 退出 works (the buttons are off as well).
    if (m_readOnly && Index != 2)
        return;
    switch (Index) {
    case 0: // "添加": start a new entry
        Check(serverset::ClearEntry(*this));
        m_state.AddMode = true;
        break;
    case 1: // "确定修改": save the entry
        SaveEntry();
        break;
    case 2: // "退出": closing the window ends the program, as the close box does
        close();
        break;
    case 3: // "删除该电影": delete the selected movie
        DeleteCurrentMovie();
        break;
    default:
        break;
    }
}

// In add mode the entry is appended, in update mode it changes the movie in
// the row last selected (CurrentRow). Whatever fails, the boxes keep the operator's typing
// and the mode stays, so the save can simply be tried again.
void Form_Server::SaveEntry()
{
    // Nothing is written, the media server's settings file included, while
    // no catalog is open (a folder whose catalog could not be opened).
    if (!m_state.CatalogConnection.isOpen()) {
        ReportFailure(CatalogNotOpenFailure(CatalogNotOpen, QStringLiteral("保存")));
        return;
    }
    const bool adding = m_state.AddMode;
    if (adding && !entryComplete(*this)) {
        MsgBox(EntryIncompleteMessage(), MsgStyleOk);
        return;
    }

    // A type typed here follows the rule of every place that takes one; a
    // stored type left as it was is not the operator's typing, and an empty
    // one is the entry's own (the window has always saved it).
    if (const QString type = Combo1().Text();
        !type.trimmed().isEmpty() && (adding || type != m_state.LoadedEntry.type)) {
        if (Status checked = CheckTypeName(type); !checked) {
            ReportFailure(checked.failure());
            return;
        }
    }
    const QString title = m_state.CurrentName;
    const std::optional<qint64> row = m_state.CurrentRow;
    if (!adding && !row) {
        MsgBox(MovieNotFoundMessage(title), MsgStyleOk);
        return;
    }
    if (!BackUpBeforeChange())
        return;
    const MovieRecord entry = serverset::EntryRecord(*this);
    // A save over a movie whose row cannot be read is made, but not recorded.
    std::optional<RowCommand::Change> before = adding ? std::nullopt : RowBeforeChange(*row, title);
    const serverset::SaveOutcome outcome = adding ? serverset::AddMovie(*this) : serverset::UpdateMovie(*this, *row);
    if (outcome.unwrittenSetting) {
        MsgBox(UnwrittenSettingMessage(*outcome.unwrittenSetting), MsgStyleOk);
        return;
    }
    if (!outcome.written) {
        ReportFailure(outcome.written.failure());
        return;
    }
    switch (outcome.written.value()) {
    case WriteOutcome::NotFound:
        MsgBox(MovieNotFoundMessage(title), MsgStyleOk);
        return;
    case WriteOutcome::NoRowChanged:
        MsgBox(adding ? NothingAddedMessage() : NothingChangedMessage(title), MsgStyleOk);
        return;
    case WriteOutcome::Done:
        break;
    }
    if (adding || before)
        RecordRowChange(std::move(before), &entry);
    if (MsgBox(adding ? AddedMessage() : ChangedMessage(), MsgStyleOkCancel) == MsgAnswerOk)
        Check(serverset::StartUp(*this));
}

// Deletes the movie in the row last selected (CurrentRow), whatever the mode.
// Only a movie that was really removed leads to the reminder and the new
// entry; otherwise the editor stays as it was.
void Form_Server::DeleteCurrentMovie()
{
    const QString title = m_state.CurrentName;
    if (MsgBox(DeleteQuestion(title), MsgStyleOkCancel) != MsgAnswerOk)
        return;
    // Nothing selected: no movie is the one asked about.
    const std::optional<qint64> row = m_state.CurrentRow;
    if (!row) {
        MsgBox(MovieNotFoundMessage(title), MsgStyleOk);
        return;
    }
    if (!BackUpBeforeChange())
        return;

    std::optional<RowCommand::Change> before = RowBeforeChange(*row, title);
    const Result<WriteOutcome> removed = RemoveMovie(m_state.CatalogConnection, *row);
    if (!removed) {
        ReportFailure(removed.failure());
        return;
    }
    switch (removed.value()) {
    case WriteOutcome::NotFound:
        MsgBox(MovieNotFoundMessage(title), MsgStyleOk);
        return;
    case WriteOutcome::NoRowChanged:
        MsgBox(NothingDeletedMessage(title), MsgStyleOk);
        return;
    case WriteOutcome::Done:
        break;
    }
    if (before)
        RecordRowChange(std::move(before), nullptr);
    // The row is gone: a later movie may be given its row id.
    m_state.CurrentRow.reset();

    // The movie and picture files stay where they are.
    MsgBox(DeleteFilesReminder(Text2(0).Text(), Text2(3).Text()), MsgStyleOk);
    if (MsgBox(DeletedMessage(), MsgStyleOkCancel) == MsgAnswerOk)
        Check(serverset::StartUp(*this));
    Check(serverset::ClearEntry(*this));
    m_state.AddMode = true;
}

bool Form_Server::BackUpBeforeChange(bool always)
{
    if ((m_backupSettled && !always) || !m_state.CatalogConnection.isOpen())
        return true;
    // A large catalog takes seconds to copy: the window goes on answering
    // meanwhile and says what it is doing.
    const QString catalogPath = m_state.CatalogConnection.filePath();
    const auto percent = std::make_shared<std::atomic_int>(-1);
    const Result<QString> taken = AwaitWork<Result<QString>>(
        m_work->Jobs(), &Label3(),
        [percent] {
            const int done = percent->load();
            return done < 0 ? QStringLiteral("正在备份目录，完成后再保存修改……")
                            : QStringLiteral("正在备份目录（%1%），完成后再保存修改……").arg(done);
        },
        [catalogPath, percent] {
            return TakeBackup(catalogPath, QDateTime::currentDateTime(), BackupBusyTimeout,
                              [percent](int done) { percent->store(done); });
        });
    if (!taken && MsgBox(BackupFailedQuestion(taken.failure()), MsgStyleOkCancel) != MsgAnswerOk)
        return false;
    m_backupSettled = true;
    return true;
}

void Form_Server::Command1_Click(int Index)
{
    switch (Index) {
    case 0: { // "..." beside the movie files: one more "folder\name"
        if (!PickFileIn(Text1(2).Text()))
            return;
        Text2(0).SetText(WithPickedFile(Text2(0).Text(), PickedFilePath(Text1(2).Text(), CommonDialog1().FileTitle())));
        break;
    }
    case 3: // "..." beside the picture: the one picture, replaced
        if (!PickFileIn(Text1(1).Text()))
            return;
        Text2(3).SetText(PickedFilePath(Text1(1).Text(), CommonDialog1().FileTitle()));
        break;
    case 1: // "贴" beside the title, the actors and the synopsis
    case 2:
    case 5:
        Text2(Index).SetText(ClipboardText());
        break;
    case 4: // "当前日期"
        Text2(4).SetText(serverset::TodayText());
        break;
    default:
        break;
    }
}

// The dialog opens where the folder setting's files are on this machine, when
// they can be reached; a cancelled dialog changes nothing, nor does a choice
// that is no regular file, which is refused.
bool Form_Server::PickFileIn(const QString& folderSetting)
{
    CommonDialog1().SetInitDir(DialogFolderFor(folderSetting, m_mountTable).value_or(QString()));
    const Result<bool> picked = CommonDialog1().ShowOpen(this);
    if (!picked) {
        ReportFailure(picked.failure());
        return false;
    }
    return picked.value();
}

bool Form_Server::PictureLoading() const
{
    return m_pictureJob != nullptr && m_pictureJob->Running();
}

void Form_Server::Command2_Click()
{
    // "测试图片": show the picture named in Text2(3) in Image1. The stored path
    // is read through this machine's file system; one that cannot be reached
    // here (an unmounted share, a drive letter) is a missing file.
    if (PictureLoading())
        return;
    const QString stored = Text2(3).Text();
    const std::optional<QString> local = LocalPathFor(stored, m_mountTable);
    if (!local) {
        ShowPreview(stored, Failure{ToolkitError::FileNotFound, QStringLiteral("文件未找到：") + stored});
        return;
    }
    // A large picture takes seconds to decode: the window stays usable
    // meanwhile, and the button waits for the picture.
    if (!m_pictureJob)
        m_pictureJob = new PictureJob(m_work->FileReads(), this);
    Command2().setEnabled(false);
    m_pictureJob->Start(m_toolkit.pictures, *local, Image1().contentsRect().size(),
                        [this, stored](const Result<QImage>& picture) {
                            Command2().setEnabled(true);
                            ShowPreview(stored, picture);
                        });
}

void Form_Server::Command4_Click()
{
    if (RefuseWhileBusy(QStringLiteral("刷新")))
        return;
    Check(serverset::StartUp(*this));
}

void Form_Server::ShowPreview(const QString& storedPath, const Result<QImage>& picture)
{
    if (!picture) {
        // The preview keeps the picture it showed.
        const Failure& failure = picture.failure();
        if (failure.number == ToolkitError::FileNotFound) {
            MsgBox(PictureNotFoundMessage(), MsgStyleOk);
            // Only the path that was tried is emptied, not one typed meanwhile.
            if (Text2(3).Text() == storedPath)
                Text2(3).SetText(QString());
        } else {
            MsgBox(QString::number(failure.number) + failure.description, MsgStyleOk);
        }
        return;
    }
    Image1().SetPicture(picture.value());
}

} // namespace selvaro
