// 编辑 → 撤销 / 重做 of saves, adds and deletes on the real window: the list
// shows the movie back in its place, and another program's change is kept.
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/CatalogFile.h"
#include "editor/safety/SafetyJobs.h"
#include "undo/CatalogHistory.h"
#include "tests/editor/EditorFixture.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Builds a 剧情 movie dated 2024-01-01 whose note the tests read back as catalog column 6 and as
// Text2(5): for example, the note "第一部" given here is what Text2(5) shows after 同名 is clicked.
MovieRecord Titled(const QString& name, const QString& note)
{
    MovieRecord movie = Movie(QStringLiteral("剧情"), name, QStringLiteral("2024-01-01"));
    movie.note = note;
    return movie;
}

} // namespace

// Each slot builds its own ProgramFolder and EditorWindow, so no catalog, history or message state
// carries from one test to the next.
class UndoWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void deletedDuplicateComesBackInPlace();
    void saveUndoneAndRedone();
    void undoRefusedNamesTheMovie();
    void anotherFolderStartsItsOwnHistory();
    void undoRunsWhileTheWindowAnswers();
};

// Four rows, where rows 1 and 3 share the title 同名 and differ only in their notes 第一部 and 第二部;
// deleting the first 同名 and undoing must give back the exact rows in both the catalog and the
// grid, in order.
void UndoWindowTest::deletedDuplicateComesBackInPlace()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("1")), Titled(QStringLiteral("同名"), QStringLiteral("第一部")),
                              Titled(QStringLiteral("乙"), QStringLiteral("2")), Titled(QStringLiteral("同名"), QStringLiteral("第二部"))}));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    const QList<QStringList> listed = GridRows(window.form.MSFlexGrid1());
    // Every scripted message box is answered OK, so any confirmation the delete or save raises
    // goes ahead without an operator.
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    QVERIFY(ClickMovie(window.form, QStringLiteral("同名")));
    QTest::mouseClick(&window.form.Command3(3), Qt::LeftButton);
    QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 3);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 3);

    // UndoChange returns before the catalog is written; the work finishes off the window's thread,
    // so every check must wait on AwaitSafetyWork first.
    window.form.UndoChange();

    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()), listed);
    QVERIFY(ClickMovie(window.form, QStringLiteral("同名")));
    // Text2(5) showing 第一部 proves that the restored row is the first 同名, back at index 1, and not
    // the second one moved.
    QCOMPARE(window.form.Text2(5).Text(), QStringLiteral("第一部"));

    // Redo deletes index 1 again, so 乙, whose note is "2", moves up from index 2 to index 1.
    window.form.RedoChange();

    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 3);
    QCOMPARE(CatalogRows(folder.CatalogPath())[1][6], QStringLiteral("2"));
}

// Two steps are taken, a note saved and then a movie added; undoing twice walks back newest first
// (two rows, then saved, then before), and one redo brings back only the save.
void UndoWindowTest::saveUndoneAndRedone()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("旧简介"))}));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    QVERIFY(ClickMovie(window.form, QStringLiteral("甲")));
    window.form.Text2(5).SetText(QStringLiteral("新简介"));
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    const QList<QStringList> saved = CatalogRows(folder.CatalogPath());
    QCOMPARE(saved[0][6], QStringLiteral("新简介"));
    // An add after it: two steps, taken back newest first.
    QTest::mouseClick(&window.form.Command3(0), Qt::LeftButton);
    window.form.Text2(0).SetText(QStringLiteral("x.avi"));
    window.form.Text2(1).SetText(QStringLiteral("乙"));
    window.form.Text2(2).SetText(QStringLiteral("某人"));
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 2);

    // The first undo removes the added movie and leaves the saved note, so the rows equal the
    // snapshot taken after the save.
    window.form.UndoChange();

    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), saved);
    window.form.UndoChange();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    window.form.RedoChange();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), saved);
}

// Another program replaces 甲 after our save; undo must refuse rather than overwrite their row.
void UndoWindowTest::undoRefusedNamesTheMovie()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("旧简介"))}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(ClickMovie(window.form, QStringLiteral("甲")));
    window.form.Text2(5).SetText(QStringLiteral("我们的简介"));
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    // The media server changes the movie afterwards.
    QVERIFY(RemoveBehindTheWindow(folder, QStringLiteral("甲")));
    QVERIFY(folder.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("服务器的简介"))}));
    const QList<QStringList> theirs = CatalogRows(folder.CatalogPath());
    // Dropping earlier messages means the count below holds only what the undo itself said.
    window.kit.messages->ClearHistory();

    window.form.UndoChange();

    QVERIFY(AwaitSafetyWork(window.form));
    const QStringList texts = MessageTexts(*window.kit.messages);
    // Exactly one message, naming the movie as [甲] and saying the step cannot be undone.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(QStringLiteral("[甲]")) && texts[0].contains(QStringLiteral("不能撤销")),
             qPrintable(texts[0]));
    // The other program's row is left untouched.
    QCOMPARE(CatalogRows(folder.CatalogPath()), theirs);
    // The refused step stays in the history, so it can still be undone if its conditions change.
    QVERIFY(window.form.History().CanUndo());
}

// 打开目录… to another folder: the steps taken in the folder left behind are
// not applied to the new one's catalog, and the new one is backed up before
// its first change, as the first folder was.
void UndoWindowTest::anotherFolderStartsItsOwnHistory()
{
    ProgramFolder first;
    ProgramFolder second;
    QVERIFY(first.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("1")), Titled(QStringLiteral("乙"), QStringLiteral("2"))}));
    QVERIFY(second.AddMovies({Titled(QStringLiteral("丙"), QStringLiteral("3"))}));
    const QList<QStringList> secondBefore = CatalogRows(second.CatalogPath());
    EditorWindow window(first.Path());
    QVERIFY(window.Open());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(ClickMovie(window.form, QStringLiteral("甲")));
    QTest::mouseClick(&window.form.Command3(3), Qt::LeftButton);
    QVERIFY(window.form.History().CanUndo());
    const QList<QStringList> firstAfter = CatalogRows(first.CatalogPath());

    // After the switch, the history is empty, so the undo that follows has nothing to apply to
    // either catalog, and the first folder keeps its delete.
    window.form.SetCatalogFolder(second.Path(), false);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
    QVERIFY(!window.form.History().CanUndo());
    window.form.UndoChange();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(second.CatalogPath()), secondBefore);
    QCOMPARE(CatalogRows(first.CatalogPath()), firstAfter);

    QVERIFY(ClickMovie(window.form, QStringLiteral("丙")));
    window.form.Text2(5).SetText(QStringLiteral("新简介"));
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    QCOMPARE(CatalogRows(second.CatalogPath())[0][6], QStringLiteral("新简介"));
    // The first change in the second folder leaves exactly one tarvio-*.mdb backup, and its rows
    // equal the catalog before that change.
    const QStringList backups = QDir(QDir(second.Path()).filePath(QStringLiteral("tarvio-backups")))
                                    .entryList({QStringLiteral("tarvio-*.mdb")}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(CatalogRows(QDir(second.Path()).filePath(QStringLiteral("tarvio-backups/") + backups[0])), secondBefore);
}

// An undo waits on the catalog (here another program's write lock, as a
// large batch takes seconds) off the window's thread: the window goes on
// showing movies meanwhile, refuses a second change of the catalog, and the
// undo lands once the lock is gone, the history moved once.
void UndoWindowTest::undoRunsWhileTheWindowAnswers()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Titled(QStringLiteral("甲"), QStringLiteral("1")), Titled(QStringLiteral("乙"), QStringLiteral("2"))}));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(ClickMovie(window.form, QStringLiteral("甲")));
    QTest::mouseClick(&window.form.Command3(3), Qt::LeftButton);
    QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 1);
    window.kit.messages->ClearHistory();

    // The writer is held in an optional so that reset() can end its transaction, and with it the
    // lock, partway through the test.
    std::optional<test::RawCatalog> writer;
    writer.emplace(folder.CatalogPath());
    // BEGIN IMMEDIATE holds the catalog's write lock until the writer is reset, so the undo must
    // wait.
    writer->exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The twenty-second wait lets the undo keep waiting through the checks below instead of giving
    // up on the lock.
    window.form.SetCatalogBusyTimeout(std::chrono::seconds(20));
    // BusyChanged fires once when the undo starts waiting and once when it finishes, which makes
    // the expected counts 1 and then 2.
    QSignalSpy busy(&window.form.SafetyWork(), &SafetyJobs::BusyChanged);

    window.form.UndoChange();

    // Back from the menu item while the undo waits.
    QVERIFY(window.form.SafetyWork().Busy());
    QCOMPARE(busy.size(), 1);
    // The history has not moved yet while the undo waits.
    QVERIFY(window.form.History().CanUndo());
    QVERIFY(ClickMovie(window.form, QStringLiteral("乙")));
    QCOMPARE(window.form.Text2(5).Text(), QStringLiteral("2"));
    // Undo, redo and restore each change the catalog, so each is refused with its own message,
    // three in all, while the job runs.
    window.form.UndoChange();
    window.form.RedoChange();
    window.form.RestoreFromBackup();
    const QStringList refused = MessageTexts(*window.kit.messages);
    QCOMPARE(refused.size(), 3);
    for (const QString& text : refused)
        QVERIFY2(text.contains(QStringLiteral("还没有结束，请等它结束后再")), qPrintable(text));
    QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 1);

    // Releasing the lock lets the waiting undo write.
    writer.reset();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(busy.size(), 2);
    // Finishing adds no message of its own.
    QCOMPARE(MessageTexts(*window.kit.messages), refused);
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    // The single delete was undone once, leaving nothing to undo and one step to redo.
    QVERIFY(!window.form.History().CanUndo());
    QVERIFY(window.form.History().CanRedo());
}

QTEST_MAIN(UndoWindowTest)
#include "tst_undo_window.moc"
