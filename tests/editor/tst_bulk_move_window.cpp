// 工具 → 批量修改路径… on the real window: the preview before anything is
// written, the backup, the move, the folder setting offered, and undo.
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "tests/editor/CatalogFile.h"
#include "undo/CatalogHistory.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "tests/editor/SaveTexts.h"
#include "tests/editor/ScriptedSafetyDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

MovieRecord OnShare(const QString& name)
{
    return MovieRecord{QStringLiteral("剧情"), QStringLiteral("\\\\srv\\mov\\") + name + QStringLiteral(".avi"), name,
                       QStringLiteral("某人"), QStringLiteral("\\\\srv\\pic\\") + name + QStringLiteral(".jpg"),
                       QStringLiteral("2024-01-01"), QStringLiteral("简介")};
}

} // namespace

class BulkMoveWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void previewMoveAndUndo();
    void cancelledPreviewWritesNothing();
    void movesOnlyWhatTheSearchShows_data();
    void movesOnlyWhatTheSearchShows();
};

// Runs the whole move through the Tools menu with every box answered Ok, so the preview, the
// backup, the catalog write, the settings offer and the undo are all checked in one pass.
void BulkMoveWindowTest::previewMoveAndUndo()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({OnShare(QStringLiteral("甲")), OnShare(QStringLiteral("乙"))}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    // A raw pointer is kept before the unique_ptr is moved into the form, so the test can still
    // read what the form passed to the dialogs after it has taken ownership.
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    // The source is typed as \\SRV\mov while the records hold \\srv\mov. Both movies still move,
    // so the match ignores case. MovedColumns::Both asks for pictures too, but they stay put
    // because \\srv\pic does not start with the source. The final false asks for no search limit.
    answers->moves.enqueue(PathMoveRequest{QStringLiteral("\\\\SRV\\mov"), QStringLiteral("\\\\newsrv\\media\\movies"),
                                           MovedColumns::Both, false});
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    // Clearing the history here means the count of three below covers only the move, and not any
    // box raised while the window opened.
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    QAction* move = MenuItem(window.form, MainMenus::Name::Tools, QStringLiteral("批量修改路径"));
    QVERIFY(move);
    move->trigger();
    QCOMPARE(answers->suggestedFolder, QStringLiteral("\\\\srv\\mov"));
    const QStringList texts = MessageTexts(*window.kit.messages);
    // Three boxes appear in order: the preview, asked before anything is written; the offer to
    // store the new folder in the settings; and the final count.
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[0].startsWith(QStringLiteral("将修改[2]部电影的[2]个路径。")), qPrintable(texts[0]));
    QVERIFY2(texts[0].contains(QStringLiteral("\\\\srv\\mov\\甲.avi\n→ \\\\newsrv\\media\\movies\\甲.avi")),
             qPrintable(texts[0]));
    QVERIFY2(texts[1].contains(QStringLiteral("\\\\newsrv\\media\\movies")), qPrintable(texts[1])); // the setting
    QCOMPARE(texts[2], QStringLiteral("已修改[2]部电影的[2]个路径。"));
    const QList<QStringList> after = CatalogRows(folder.CatalogPath());
    // In a catalog row, column 1 holds the movie path and column 4 holds the picture path, as the
    // checks here and in movesOnlyWhatTheSearchShows read them.
    QCOMPARE(after[0][1], QStringLiteral("\\\\newsrv\\media\\movies\\甲.avi"));
    QCOMPARE(after[1][4], before[1][4]); // pictures are on another share
    // Because the offer was answered Ok, the settings file is rewritten as GBK with CRLF line
    // ends. movesnetpath becomes the new folder and imagenetpath keeps its value.
    QCOMPARE(FileBytes(folder.SettingsPath()),
             Gbk(QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\nmovesnetpath=\\\\newsrv\\media\\movies\r\n")));
    // Backed up first: the newest backup holds the catalog as it was.
    QCOMPARE(CatalogRows(ListBackups(folder.CatalogPath()).front().path), before);

    QAction* undo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    // The undo action's text names the last change, so the move must be recorded as a single
    // history entry.
    QCOMPARE(undo->text(), QStringLiteral("撤销 批量修改路径(&U)"));
    undo->trigger();
    // Undo finishes only after the form's safety work does, so the test waits for it before
    // reading the catalog.
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
}

// Answering Cancel at the preview, the first box, must stop everything. Only that box is shown,
// the catalog and settings bytes are unchanged, no backup is taken and there is nothing to undo.
void BulkMoveWindowTest::cancelledPreviewWritesNothing()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({OnShare(QStringLiteral("甲"))}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    dialogs->moves.enqueue(PathMoveRequest{QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new"),
                                           MovedColumns::Both, false});
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);

    // The form's slot is called directly here, without going through the menu action.
    window.form.MovePathsInBulk();
    QCOMPARE(MessageTexts(*window.kit.messages).size(), 1);
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    QCOMPARE(FileBytes(folder.SettingsPath()), Gbk(SettingsBefore));
    QVERIFY(ListBackups(folder.CatalogPath()).empty());
    QVERIFY(!window.form.History().CanUndo());
}

// Covers each pairing of a typed search with the request to move only what is shown. Only a search
// that is typed and asked for narrows the move.
void BulkMoveWindowTest::movesOnlyWhatTheSearchShows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("onlyShown");
    QTest::addColumn<int>("offered");     // -1: the form offered no limit
    QTest::addColumn<QStringList>("moved"); // titles, in table order
    QTest::addColumn<QString>("question");  // how the preview starts

    const QString all = QStringLiteral("将修改[3]部电影的[3]个路径。");
    // The typed text leaves the two 动作 movies 甲 and 丙 shown, so the form offers 2. With the limit
    // asked for, only those two move and the preview gains its prefix.
    QTest::newRow("only the movies shown") << QStringLiteral("dongzuo") << true << 2
                                           << QStringList{"甲", "丙"}
                                           << QStringLiteral("只改查找显示的电影。将修改[2]部电影的[2]个路径。");
    QTest::newRow("search on, every movie asked") << QStringLiteral("dongzuo") << false << 2
                                                  << QStringList{"甲", "乙", "丙"} << all;
    // With no search the form reports no count (offered -1). Asking for the limit anyway still
    // moves all three and keeps the plain preview.
    QTest::newRow("no search") << QString() << false << -1 << QStringList{"甲", "乙", "丙"} << all;
    QTest::newRow("no search, limit asked anyway") << QString() << true << -1 << QStringList{"甲", "乙", "丙"} << all;
}

void BulkMoveWindowTest::movesOnlyWhatTheSearchShows()
{
    QFETCH(QString, typed);
    QFETCH(bool, onlyShown);
    QFETCH(int, offered);
    QFETCH(QStringList, moved);
    QFETCH(QString, question);

    ProgramFolder folder;
    // Listed by type, 乙 (剧情) comes after 丙 (动作): the list's order is
    // not the table's.
    MovieRecord second = OnShare(QStringLiteral("乙"));
    second.type = QStringLiteral("剧情");
    MovieRecord first = OnShare(QStringLiteral("甲"));
    MovieRecord third = OnShare(QStringLiteral("丙"));
    // 甲 and 丙 are made 动作 and 乙 is 剧情, so the search can hide 乙 and the type-sorted list differs
    // from catalog order.
    first.type = third.type = QStringLiteral("动作");
    QVERIFY(folder.AddMovies({first, second, third}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    answers->moves.enqueue(
        PathMoveRequest{QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new"), MovedColumns::Both, onlyShown});
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    // The search is typed after Open, so it filters the list loaded from the catalog.
    window.form.Search().Field().setText(typed);
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);

    window.form.MovePathsInBulk();
    // shownBySearch is empty when the form offered no limit, and value_or(-1) maps that to the
    // table's -1.
    QCOMPARE(answers->shownBySearch.value_or(-1), offered);
    const QStringList texts = MessageTexts(*window.kit.messages);
    QVERIFY(!texts.isEmpty());
    QVERIFY2(texts[0].startsWith(question), qPrintable(texts[0]));
    QStringList movedTitles;
    const QList<QStringList> after = CatalogRows(folder.CatalogPath());
    QCOMPARE(after.size(), before.size());
    // Rows are walked in catalog order, so movedTitles comes out as 甲, 丙 even though the list
    // shows 丙 before 乙.
    for (qsizetype row = 0; row < after.size(); ++row) {
        QCOMPARE(after[row][4], before[row][4]); // pictures lie elsewhere
        if (after[row][1] != before[row][1]) {
            QCOMPARE(after[row][1], QStringLiteral("\\\\new\\") + after[row][2] + QStringLiteral(".avi"));
            movedTitles.append(after[row][2]);
        }
    }
    QCOMPARE(movedTitles, moved);
    // The search stays on the refreshed list; one undo takes it all back.
    QCOMPARE(window.form.Search().Field().text(), typed);
    QVERIFY(window.form.History().CanUndo());
    // A single UndoChange must restore every row, which shows the bulk move is one history entry.
    window.form.UndoChange();
    QVERIFY(AwaitSafetyWork(window.form));
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
}

QTEST_MAIN(BulkMoveWindowTest)
#include "tst_bulk_move_window.moc"
