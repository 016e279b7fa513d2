// 文件 → 恢复备份… on the real window: the list offered, the restore, the
// list refreshed from the restored catalog, and undo and redo of it.
#include "BackupName.h"
#include "CatalogBackup.h"
#include "CatalogFile.h"
#include "CatalogHistory.h"
#include "EditorFixture.h"
#include "MainMenus.h"
#include "ScriptedSafetyDialogs.h"
#include "toolkit/FlexGrid.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

const MovieRecord Moon = Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"));
const MovieRecord Street = Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14"));

} // namespace

class RestoreBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void restoresTheChosenBackupAndUndoesIt();
    void cancelledOrMissingChangesNothing_data();
    void cancelledOrMissingChangesNothing();
};

void RestoreBackupTest::restoresTheChosenBackupAndUndoesIt()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon}));
    const Result<QString> yesterday = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    QVERIFY(folder.AddMovies({Street}));
    const QList<QStringList> today = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    ScriptedSafetyDialogs* answers = dialogs.get();
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    window.kit.messages->ClearHistory();
    answers->backups.enqueue(yesterday.value());

    QAction* undo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    QAction* redo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("重做"));
    QVERIFY(undo && redo);
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(redo->shortcut(), QKeySequence(QKeySequence::Redo));
    QVERIFY(!undo->isEnabled());
    QAction* restore = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("恢复备份"));
    QVERIFY(restore);
    restore->trigger();
    QCOMPARE(answers->offered.size(), std::size_t(1));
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
    QCOMPARE(undo->text(), QStringLiteral("撤销 恢复备份(&U)"));
    undo->trigger();
    QCOMPARE(CatalogRows(folder.CatalogPath()), today);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(CatalogRows(folder.CatalogPath()), CatalogRows(yesterday.value()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
}

void RestoreBackupTest::cancelledOrMissingChangesNothing_data()
{
    QTest::addColumn<bool>("haveBackup");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("confirm");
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
    Result<QString> backup = QString();
    if (haveBackup) {
        backup = TakeBackup(folder.CatalogPath(), QDateTime::currentDateTime().addDays(-1));
        QVERIFY(backup);
    }
    QVERIFY(folder.AddMovies({Street}));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    auto dialogs = std::make_unique<ScriptedSafetyDialogs>();
    if (choose)
        dialogs->backups.enqueue(backup.value());
    window.form.SetSafetyDialogs(std::move(dialogs));
    QVERIFY(window.Open());
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(confirm);

    window.form.RestoreFromBackup();
    const QStringList texts = MessageTexts(*window.kit.messages);
    if (!haveBackup)
        QVERIFY(texts.size() == 1 && texts[0].startsWith(QStringLiteral("没有找到备份")));
    QCOMPARE(CatalogRows(folder.CatalogPath()), before);
    QCOMPARE(ListBackups(folder.CatalogPath()).size(), std::size_t(haveBackup ? 1 : 0));
    QVERIFY(!window.form.History().CanUndo());
}

QTEST_MAIN(RestoreBackupTest)
#include "tst_restore_backup.moc"
