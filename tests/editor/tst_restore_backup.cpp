// 文件 → 恢复备份… on the real window: the list offered, the restore, the
// list refreshed from the restored catalog, and undo and redo of it.
#include "tests/access/AccessFixtures.h"
#include "tests/catalog/RawCatalog.h"
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "tests/editor/CatalogFile.h"
#include "undo/CatalogHistory.h"
#include "catalog/CatalogTransaction.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "tests/editor/ScriptedSafetyDialogs.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Two movies used throughout. Grid rows are compared as type, name and date.
const MovieRecord Moon = Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"));
const MovieRecord Street = Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14"));

// Movies enough that the catalog spans many pages, so half of it is a
// catalog whose first pages read but whose list does not; added in one
// transaction.
Status addManyMovies(const ProgramFolder& folder)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder.Path());
    if (!catalog)
        return catalog.failure();
    auto transaction = CatalogTransaction::Begin(catalog.value());
    if (!transaction)
        return transaction.failure();
    for (int index = 0; index < 300; ++index) {
        MovieRecord movie = Movie(QStringLiteral("剧情"), QStringLiteral("第%1部").arg(index), QStringLiteral("2001-01-01"));
        movie.note = QString(200, QChar(0x4E00 + index));
        if (const Result<WriteOutcome> appended = AppendMovie(catalog.value(), movie); !appended)
            return appended.failure();
    }
    return transaction.value().Commit();
}

// 8192 bytes from a fixed formula, so every call returns the same bytes. A file written from it
// can be compared with a later call.
QByteArray garbage()
{
    QByteArray bytes(8192, '\0');
    for (int at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<char>((at * 131 + 7) % 251);
    return bytes;
}

// Lists the renamed copies of an unusable catalog, including hidden ones, so tests can count them
// and read their bytes.
QStringList damagedKept(const ProgramFolder& folder)
{
    return QDir(folder.Path()).entryList({QStringLiteral("tarvio.mdb.damaged-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class RestoreBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void restoresTheChosenBackupAndUndoesIt();
    void cancelledOrMissingChangesNothing_data();
    void cancelledOrMissingChangesNothing();
    void restoresOverACatalogThatCannotBeOpened_data();
    void restoresOverACatalogThatCannotBeOpened();
    void restoresACatalogDeletedMeanwhile();
    void missingCatalogAtStartUp_data();
    void missingCatalogAtStartUp();
    void openingAFolderWhoseCatalogIsGone_data();
    void openingAFolderWhoseCatalogIsGone();
    void withoutBackupsTheStartUpOnlyReports();
    void openingAnUnusableFolderShowsNoOtherList();
    void anAccessCatalogIsNotReplaced();
    void listShowsBeforeItsChecksEnd();
    void closedListStopsItsChecks();
};

void RestoreBackupTest::restoresTheChosenBackupAndUndoesIt()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    // This backup, dated a day back, holds only Moon. Street is added after it so the live catalog
    // differs from it.
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    QVERIFY(folder.AddMovies({Street}));
    // The live catalog's rows before the restore, used to check that undo brings them back.
    const QList<QStringList> today = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    // A raw pointer is kept before ownership moves into the form, so the test can still queue
    // choices and read what the list offered.
    ScriptedSafetyDialogs* answers = dialogs.get();
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    // Clears the start-up messages so that only the restore's messages are counted.
    window.kit.messages->ClearHistory();
    answers->backups.enqueue(yesterday.value());

    QAction* undo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    QAction* redo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("重做"));
    QVERIFY(undo && redo);
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(redo->shortcut(), QKeySequence(QKeySequence::Redo));
    // Disabled because nothing has been done yet.
    QVERIFY(!undo->isEnabled());
    QAction* restore = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("恢复备份"));
    QVERIFY(restore);
    restore->trigger();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(answers->offered.size(), std::size_t(1));
    // The offered backup reports its count of one movie.
    QCOMPARE(answers->offered[0].movies, std::optional<qint64>(1));
    const QStringList texts = MessageTexts(*window.kit.messages);
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("是否用备份[")) && texts[0].contains(QStringLiteral("[1]部电影")),
             qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("恢复完成")), qPrintable(texts[1]));
    QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()), (QList<QStringList>{{Moon.type, Moon.name, Moon.date}}));
    // The catalog as it was before the restore is among the backups now.
    QCOMPARE(ListBackups(folder.CatalogPath()).size(), std::size_t(2));
    QCOMPARE(CatalogRows(ListBackups(folder.CatalogPath())[0].path), today);

    QVERIFY(undo->isEnabled());
    // The undo entry names the restore.
    QCOMPARE(undo->text(), QStringLiteral("撤销 恢复备份(&U)"));
    undo->trigger();
    QVERIFY(AwaitSafetyWork(window.form));
    // Undo puts today's two movies back in the file and in the list, after which only redo is
    // available.
    QCOMPARE(CatalogRows(folder.CatalogPath()), today);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QVERIFY(AwaitSafetyWork(window.form));
    // Redo applies the same backup again, leaving one row.
    QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
}

void RestoreBackupTest::cancelledOrMissingChangesNothing_data()
{
    QTest::addColumn<bool>("haveBackup");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("confirm");
    // Each row is one way for the restore not to happen: no backup exists, the list is cancelled,
    // or the confirming question is cancelled.
    QTest::newRow("no backups yet") << false << false << MsgAnswerOk;
    QTest::newRow("list cancelled") << true << false << MsgAnswerOk;
    QTest::newRow("question cancelled") << true << true << MsgAnswerCancel;
}

void RestoreBackupTest::cancelledOrMissingChangesNothing()
{
    QFETCH(bool, haveBackup);
    QFETCH(bool, choose);
    QFETCH(int, confirm);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    // Holds an empty string until a backup is taken, and is read only when a backup is chosen.
    Result<QString> backup = QString();
    if (haveBackup) {
        backup = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
        QVERIFY(backup);
    }
    QVERIFY(folder.AddMovies({Street}));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    // With nothing queued, the scripted list makes no choice, and the "list cancelled" row relies
    // on that.
    if (choose)
        dialogs->backups.enqueue(backup.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    window.kit.messages->ClearHistory();
    // The default answer is what the confirming question receives.
    window.kit.messages->SetDefaultAnswer(confirm);

    window.form.RestoreFromBackup();

    QVERIFY(AwaitSafetyWork(window.form));
    const QStringList texts = MessageTexts(*window.kit.messages);
    if (!haveBackup)
        QVERIFY(texts.size() == 1 && texts[0].startsWith(QStringLiteral("没有找到备份")));
    // In every row the catalog is unchanged and no backup is added, so the restore took no backup
    // of its own, and there is nothing to undo.
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    QCOMPARE(ListBackups(folder.CatalogPath()).size(), std::size_t(haveBackup ? 1 : 0));
    QVERIFY(!window.form.History().CanUndo());
}

// A catalog file that SQLite cannot use: the start-up says so and, with
// backups there, offers to restore one; accepted then or chosen later from
// 文件 → 恢复备份…, the backup goes in place, the unusable file is kept
// byte for byte under another name, and the window lists the backup's movies.
void RestoreBackupTest::restoresOverACatalogThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("acceptOffer"); // else declined, and the menu item used
    QTest::newRow("not a database, offer accepted") << QStringLiteral("garbage") << true;
    QTest::newRow("not a database, restored from the menu") << QStringLiteral("garbage") << false;
    QTest::newRow("truncated, offer accepted") << QStringLiteral("truncated") << true;
    QTest::newRow("truncated, restored from the menu") << QStringLiteral("truncated") << false;
}

void RestoreBackupTest::restoresOverACatalogThatCannotBeOpened()
{
    QFETCH(QString, damage);
    QFETCH(bool, acceptOffer);
    ProgramFolder folder;
    QVERIFY(addManyMovies(folder));
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    const QByteArray backupBytes = FileBytes(yesterday.value());
    const QByteArray whole = FileBytes(folder.CatalogPath());
    // The truncated file keeps the first half of the catalog plus 100 bytes. For a 600000-byte
    // file that is 300100 bytes.
    const QByteArray damaged = damage == QLatin1String("garbage") ? garbage() : whole.left(whole.size() / 2 + 100);
    QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), damaged));

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    window.form.SetSafetyDialogs(std::move(dialogs));
    // Queued before Open because the offer to restore comes during start-up.
    answers->backups.enqueue(yesterday.value());
    // The queued answer goes to the start-up offer, and the default Ok answers every message after
    // it.
    window.kit.messages->QueueAnswer(acceptOffer ? MsgAnswerOk : MsgAnswerCancel);
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(window.Open());

    const QList<ScriptedMessageBox::Shown>& shown = window.kit.messages->History();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("错误号：")) && shown[0].text.contains(QStringLiteral("现在从备份恢复")),
             qPrintable(shown[0].text));
    // The start-up offer is asked with Ok and Cancel.
    QCOMPARE(shown[0].style, MsgStyleOkCancel);
    if (!acceptOffer) {
        // After declining, there is only the one message, the damaged file is untouched and no
        // renamed copy exists yet.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(FileBytes(folder.CatalogPath()), damaged);
        QVERIFY(damagedKept(folder).isEmpty());
        window.kit.messages->ClearHistory();
        QAction* restore = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("恢复备份"));
        QVERIFY(restore);
        restore->trigger();
        QVERIFY(AwaitSafetyWork(window.form));
    }

    const QStringList texts = MessageTexts(*window.kit.messages);
    QCOMPARE(answers->offered.size(), std::size_t(1));
    // The question comes second when the start-up offer was accepted, because the offer is message
    // 0. It comes first when the menu is used, because the history was cleared before.
    const QString question = texts.value(acceptOffer ? 1 : 0);
    QVERIFY2(question.startsWith(QStringLiteral("是否用备份[")) && question.contains(QStringLiteral("改名保留")),
             qPrintable(question));
    QVERIFY2(texts.last().startsWith(QStringLiteral("恢复完成")) && texts.last().contains(QStringLiteral("已保留为")),
             qPrintable(texts.last()));
    QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 300);
    const QStringList kept = damagedKept(folder);
    QCOMPARE(kept.size(), 1);
    // The renamed copy holds the damaged bytes exactly, and the completion message names it.
    QCOMPARE(FileBytes(QDir(folder.Path()).filePath(kept[0])), damaged);
    QVERIFY2(texts.last().contains(kept[0]), qPrintable(texts.last()));
    // The restore leaves the backup file itself unchanged.
    QCOMPARE(FileBytes(yesterday.value()), backupBytes);
    // Nothing to undo to: the unusable file stays where the message says.
    QVERIFY(!window.form.History().CanUndo());
}

// The catalog file removed by another program while the window is open:
// the backup is put in place.
void RestoreBackupTest::restoresACatalogDeletedMeanwhile()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon, Street}));
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    dialogs->backups.enqueue(yesterday.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    // The catalog file disappears only after the window has opened it.
    QVERIFY(QFile::remove(folder.CatalogPath()));
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    window.form.RestoreFromBackup();

    QVERIFY(AwaitSafetyWork(window.form));
    const QStringList texts = MessageTexts(*window.kit.messages);
    // Two messages: the question, then the completion, which says there was no catalog file.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[1].startsWith(QStringLiteral("恢复完成")) && texts[1].contains(QStringLiteral("原来没有目录文件")),
             qPrintable(texts[1]));
    QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
}

void RestoreBackupTest::missingCatalogAtStartUp_data()
{
    // The first queued answer goes to the start-up offer and the second to the question. Messages
    // not covered by the queue get Ok.
    QTest::addColumn<QList<int>>("answers"); // the offer, then the question
    QTest::addColumn<bool>("chosen");        // a backup picked from the list
    QTest::addColumn<bool>("restored");
    QTest::newRow("offer accepted") << QList<int>{MsgAnswerOk, MsgAnswerOk} << true << true;
    QTest::newRow("offer declined: a new catalog") << QList<int>{MsgAnswerCancel} << false << false;
    QTest::newRow("list cancelled: a new catalog") << QList<int>{MsgAnswerOk} << false << false;
    QTest::newRow("question cancelled: a new catalog") << QList<int>{MsgAnswerOk, MsgAnswerCancel} << true << false;
}

// The catalog file gone (deleted by mistake), its backups beside it: the
// start-up offers them before it makes a new, empty catalog in its place.
void RestoreBackupTest::missingCatalogAtStartUp()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, chosen);
    QFETCH(bool, restored);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon, Street}));
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    const QByteArray backupBytes = FileBytes(yesterday.value());
    // The catalog file is removed before start-up, with its backup left beside it.
    QVERIFY(QFile::remove(folder.CatalogPath()));

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* list = dialogs.get();
    if (chosen)
        dialogs->backups.enqueue(yesterday.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    for (const int answer : answers)
        window.kit.messages->QueueAnswer(answer);
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(window.Open());

    const QStringList texts = MessageTexts(*window.kit.messages);
    QVERIFY(!texts.isEmpty());
    QVERIFY2(texts[0].startsWith(QStringLiteral("目录中没有电影目录文件 tarvio.mdb：")) && texts[0].contains(QStringLiteral("[1]个备份"))
                 && texts[0].contains(QStringLiteral("新建一个空的电影目录")),
             qPrintable(texts[0]));
    // The list is shown only when the offer was accepted. The "offer declined" row {Cancel} gives
    // 0, and the "list cancelled" row {Ok} gives 1.
    QCOMPARE(list->offered.size(), std::size_t(answers.size() > 1 || answers[0] == MsgAnswerOk ? 1 : 0));
    if (answers.size() > 1)
        QVERIFY2(texts[1].startsWith(QStringLiteral("是否用备份[")) && texts[1].contains(QStringLiteral("目录文件不存在")),
                 qPrintable(texts[1]));
    if (restored) {
        QVERIFY2(texts.last().startsWith(QStringLiteral("恢复完成")), qPrintable(texts.last()));
        QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
        QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    } else {
        // Without a restore, each queued answer matches one message and no completion follows. A
        // new, empty catalog is made in place of the missing one.
        QCOMPARE(texts.size(), answers.size());
        QVERIFY(QFileInfo::exists(folder.CatalogPath()));
        QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 0);
    }
    // Whether or not the backup was restored, the window ends up with an open catalog.
    QVERIFY(window.form.State().CatalogConnection.isOpen());
    QCOMPARE(FileBytes(yesterday.value()), backupBytes);
}

void RestoreBackupTest::openingAFolderWhoseCatalogIsGone_data()
{
    QTest::addColumn<bool>("damaged"); // else removed
    QTest::addColumn<QString>("offer");
    QTest::newRow("removed") << false << QStringLiteral("目录中没有电影目录文件 tarvio.mdb：");
    QTest::newRow("not a database") << true << QStringLiteral("错误号：");
}

// 打开目录… on a folder whose catalog is gone or cannot be used: its backup is
// offered and put in its place, not in the catalog the window had open.
void RestoreBackupTest::openingAFolderWhoseCatalogIsGone()
{
    QFETCH(bool, damaged);
    QFETCH(QString, offer);
    ProgramFolder first;
    ProgramFolder second;
    QVERIFY(first.AddMovies({Moon}));
    QVERIFY(second.AddMovies({Moon, Street}));
    const Result<QString> secondsBackup = TakeBackup(second.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(secondsBackup);
    // The second folder's catalog is either overwritten with garbage or removed, depending on the
    // row.
    QVERIFY(damaged ? second.WriteFile(QStringLiteral("tarvio.mdb"), garbage()) : QFile::remove(second.CatalogPath()));

    EditorWindow window(first.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    dialogs->backups.enqueue(secondsBackup.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    // Read after Open, so the check below shows that the restore did not touch the first folder's
    // catalog.
    const QByteArray firstBytes = FileBytes(first.CatalogPath());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    // The folder picker answers with the second folder's path.
    window.kit.folders->QueueFolder(second.Path());
    QAction* openFolder = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("打开目录"));
    QVERIFY(openFolder);
    openFolder->trigger();
    QVERIFY(AwaitSafetyWork(window.form));

    const QStringList texts = MessageTexts(*window.kit.messages);
    // Three messages: the offer, the question and the completion.
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[0].startsWith(offer), qPrintable(texts[0]));
    QVERIFY2(texts[2].startsWith(QStringLiteral("恢复完成")), qPrintable(texts[2]));
    // A renamed copy is kept only for the damaged file; a removed file leaves nothing to keep.
    QCOMPARE(damagedKept(second).size(), damaged ? 1 : 0);
    QCOMPARE(window.form.ProgramFolder(), second.Path());
    QCOMPARE(CatalogRows(second.CatalogPath()), CatalogRows(secondsBackup.value()));
    QCOMPARE(FileBytes(first.CatalogPath()), firstBytes);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
}

// With no backup to offer, the start-up reports the failure as before.
void RestoreBackupTest::withoutBackupsTheStartUpOnlyReports()
{
    ProgramFolder folder;
    QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), garbage()));
    EditorWindow window(folder.Path());
    window.form.SetSafetyDialogs(std::make_unique<ScriptedSafetyDialogs>());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(window.Open());
    const QList<ScriptedMessageBox::Shown>& shown = window.kit.messages->History();
    // One Ok-only message with no mention of restoring, and the unusable file is left as it was.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].style, MsgStyleOk);
    QVERIFY2(!shown[0].text.contains(QStringLiteral("恢复")), qPrintable(shown[0].text));
    QCOMPARE(FileBytes(folder.CatalogPath()), garbage());
}

// 打开目录… to a folder whose catalog cannot be opened: the failure is told,
// and the list no longer shows the movies of the folder left behind, under
// the new folder's name; a search on the empty list finds nothing.
void RestoreBackupTest::openingAnUnusableFolderShowsNoOtherList()
{
    ProgramFolder first;
    ProgramFolder second;
    QVERIFY(first.AddMovies({Moon, Street}));
    QVERIFY(second.WriteFile(QStringLiteral("tarvio.mdb"), garbage()));
    EditorWindow window(first.Path());
    window.form.SetSafetyDialogs(std::make_unique<ScriptedSafetyDialogs>());
    QVERIFY(window.Open());
    // The first folder's list is narrowed to one row before the switch, so the test can show that
    // neither its rows nor its search survive the switch.
    window.form.Search().Field().setText(QStringLiteral("dq"));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    window.form.SetCatalogFolder(second.Path(), false);
    QVERIFY(AwaitSafetyWork(window.form));
    const QStringList texts = MessageTexts(*window.kit.messages);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("错误号：")), qPrintable(texts[0]));
    // The title names the new folder even though its catalog could not be opened.
    QVERIFY(window.form.windowTitle().endsWith(second.Path()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 0);
    // The count text is gone, along with the list.
    QVERIFY2(!window.form.Label3().text().contains(QStringLiteral("一共有")), qPrintable(window.form.Label3().text()));
    window.form.Search().Field().setText(QStringLiteral("d"));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 0);

    // A save there writes nothing: neither catalog, nor the first folder's
    // settings file, whose path box the window still shows.
    const QByteArray firstSettings = FileBytes(first.SettingsPath());
    const QByteArray firstCatalog = FileBytes(first.CatalogPath());
    QTest::mouseClick(&window.form.Command3(0), Qt::LeftButton);
    window.form.Text1(1).SetText(QStringLiteral("\\\\新的\\图片"));
    // Every movie box is filled, so only the closed catalog can be the reason the click on
    // Command3(1) is refused.
    for (const int box : {0, 1, 2, 3, 4, 5})
        window.form.Text2(box).SetText(QStringLiteral("新片"));
    window.kit.messages->ClearHistory();
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    const QStringList refused = MessageTexts(*window.kit.messages);
    QVERIFY2(!refused.isEmpty() && refused.last().contains(QStringLiteral("目录未打开")), qPrintable(refused.join(QLatin1Char('|'))));
    // The refused text stays in its box after the refusal.
    QCOMPARE(window.form.Text2(1).Text(), QStringLiteral("新片"));
    QCOMPARE(FileBytes(first.SettingsPath()), firstSettings);
    QCOMPARE(FileBytes(first.CatalogPath()), firstCatalog);
    // The unusable catalog still holds exactly the garbage bytes.
    QCOMPARE(FileBytes(second.CatalogPath()), garbage());
}

// An Access catalog whose conversion was declined is no damaged file: the
// restore is refused and the file stays as it is, under its name.
void RestoreBackupTest::anAccessCatalogIsNotReplaced()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    // The catalog is replaced with the bytes of an Access file, and the first answer declines its
    // conversion at start-up.
    const QByteArray access = FileBytes(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
    QVERIFY(!access.isEmpty());
    QVERIFY(QFile::remove(folder.CatalogPath()));
    QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), access));
    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    dialogs->backups.enqueue(yesterday.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    window.kit.messages->QueueAnswer(MsgAnswerCancel); // the conversion declined
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(window.Open());
    // No start-up message offers a restore for this file.
    for (const QString& text : MessageTexts(*window.kit.messages))
        QVERIFY2(!text.contains(QStringLiteral("从备份恢复")), qPrintable(text));
    window.kit.messages->ClearHistory();

    window.form.RestoreFromBackup();

    QVERIFY(AwaitSafetyWork(window.form));
    const QStringList texts = MessageTexts(*window.kit.messages);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(QStringLiteral("Access 格式")), qPrintable(texts[0]));
    QCOMPARE(FileBytes(folder.CatalogPath()), access);
    // No renamed copy sits beside it: tarvio.mdb is the only file matching the pattern.
    QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("tarvio.mdb*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("tarvio.mdb")});
}

// The list shows what the folder tells at once; a backup whose check is held
// up (here by another program's lock on it) is shown unchecked, and what its
// check learns arrives once the lock is gone, the window answering meanwhile.
void RestoreBackupTest::listShowsBeforeItsChecksEnd()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    const Result<QString> older = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-2));
    QVERIFY(older);
    QVERIFY(folder.AddMovies({Street}));
    const Result<QString> newer = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(newer);

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    // A long busy timeout, so the wait for the locked backup outlasts the lock, which the callback
    // releases.
    window.form.SetCatalogBusyTimeout(std::chrono::seconds(20));
    std::optional<test::RawCatalog> holder;
    holder.emplace(older.value());
    // A separate connection opens an exclusive transaction on the older backup and holds it until
    // holder is reset.
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    std::vector<ListedBackup> whileHeld;
    // Runs while the list is shown. It waits for the newer backup's check, records the list,
    // releases the lock and waits for all checks to end.
    answers->whileShown = [&](BackupList& list) {
        // The newer one is learnt while the older one waits.
        QTRY_VERIFY_WITH_TIMEOUT(list.Backups()[0].checked, 10000);
        whileHeld = list.Backups();
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!list.Checking(), 20000);
    };
    window.kit.messages->ClearHistory();

    window.form.RestoreFromBackup();

    // The list shown at once already has both backups, with the older one's size, but the older
    // one is still unchecked.
    QCOMPARE(answers->listedFirst.size(), std::size_t(2));
    QCOMPARE(answers->listedFirst[1].path, older.value());
    QCOMPARE(answers->listedFirst[1].bytes, QFileInfo(older.value()).size());
    QVERIFY(!answers->listedFirst[1].checked);
    QCOMPARE(whileHeld.size(), std::size_t(2));
    // While the older backup is locked, the newer one's count of two movies has arrived and the
    // older one is still unchecked.
    QCOMPARE(whileHeld[0].movies, std::optional<qint64>(2));
    QVERIFY(!whileHeld[1].checked);
    // Once the lock is gone, the older entry carries its check and its count of one movie.
    QVERIFY(answers->offered[1].checked);
    QCOMPARE(answers->offered[1].movies, std::optional<qint64>(1));
    // No messages appear, because no backup was chosen and nothing was restored.
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{});
}

// Closed before its checks end, the list stops them: the window goes on,
// and nothing learnt later arrives.
void RestoreBackupTest::closedListStopsItsChecks()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    const Result<QString> held = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(held);
    std::optional<test::RawCatalog> holder;
    holder.emplace(held.value());
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    // Returns at once, so the list closes while the check on the locked backup is still waiting.
    answers->whileShown = [](BackupList&) {};
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    window.form.SetCatalogBusyTimeout(std::chrono::seconds(20));

    window.form.RestoreFromBackup();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(answers->offered.size(), std::size_t(1));
    // The backup is offered unchecked, because its check was still held when the list closed.
    QVERIFY(!answers->offered[0].checked);

    // The stopped check ends once the lock is gone, and reaches nothing.
    holder.reset();
    // Gives the stopped check time to finish after the lock is released. Any result it produced
    // would show up as a message.
    QTest::qWait(300);
    QCOMPARE(MessageTexts(*window.kit.messages).size(), 0);
}

QTEST_MAIN(RestoreBackupTest)
#include "tst_restore_backup.moc"
