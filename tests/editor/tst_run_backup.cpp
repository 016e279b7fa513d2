// The backup before the run's first change, at the window: taken once per
// run, holding the catalog as it was; when it fails the operator chooses,
// and Cancel leaves catalog, settings and boxes as they were.
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "tests/editor/CatalogFile.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/SaveTexts.h"
#include "toolkit/TextBox.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Change saves or deletes only Moon, so Street is the second row that keeps the catalog from being
// empty after a delete.
const MovieRecord Moon = Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"));
const MovieRecord Street = Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14"));

// Full paths of the files in the catalog's backup folder whose names ParseBackupFileName accepts;
// other files there are not counted, and a folder that cannot be listed gives an empty list.
QStringList BackupsIn(const ProgramFolder& folder)
{
    QStringList ours;
    for (const QString& name : QDir(BackupFolderOf(folder.CatalogPath())).entryList(QDir::Files))
        if (ParseBackupFileName(name))
            ours.append(QDir(BackupFolderOf(folder.CatalogPath())).filePath(name));
    return ours;
}

// One change through the window's buttons: "save" overwrites Moon's actors,
// "add" appends a new movie, "delete" removes Moon.
void Change(EditorWindow& window, const QString& change)
{
    // The order matters: Command3(0) is clicked before the boxes are filled and Command3(1)
    // afterwards, so the texts typed in are the ones stored. Text2(0), (1) and (2) take the path,
    // the title and the actors.
    Form_Server& form = window.form;
    if (change == QLatin1String("add")) {
        QTest::mouseClick(&form.Command3(0), Qt::LeftButton);
        form.Text2(0).SetText(QStringLiteral("\\\\srv\\mov\\新.avi"));
        form.Text2(1).SetText(QStringLiteral("新片"));
        form.Text2(2).SetText(QStringLiteral("某人"));
        QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
        return;
    }
    // Save and delete both act on Moon, so it must be selected first; if it cannot be, QVERIFY
    // records the failure and returns from this helper only.
    QVERIFY(ClickMovie(form, Moon.name));
    if (change == QLatin1String("save")) {
        form.Text2(2).SetText(QStringLiteral("新演员"));
        QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    } else {
        // For delete the window asks a question first, so the failure test queues an OK for it
        // before its own answer.
        QTest::mouseClick(&form.Command3(3), Qt::LeftButton);
    }
}

} // namespace

class RunBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void firstChangeOfTheRunIsBackedUpOnce_data();
    void firstChangeOfTheRunIsBackedUpOnce();
    void failedBackupLetsTheOperatorChoose_data();
    void failedBackupLetsTheOperatorChoose();
};

void RunBackupTest::firstChangeOfTheRunIsBackedUpOnce_data()
{
    QTest::addColumn<QString>("change");
    // One row for each kind of change, so the backup is shown to come before a save, an add and a
    // delete alike.
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("add") << QStringLiteral("add");
    QTest::newRow("delete") << QStringLiteral("delete");
}

void RunBackupTest::firstChangeOfTheRunIsBackedUpOnce()
{
    QFETCH(QString, change);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon, Street}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    // The rows are read before the window opens, so the backup is compared with the catalog as it
    // stood before the run.
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    QVERIFY(BackupsIn(folder).isEmpty()); // looking changes nothing

    Change(window, change);
    // The change reached the file, so the single backup below must hold the old rows and not the
    // new ones.
    QVERIFY(CatalogRows(folder.CatalogPath()) != before);
    const QStringList backups = BackupsIn(folder);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(CatalogRows(backups[0]), before);

    // A second change in the same run must leave the backup list exactly as it was: no new file
    // and no rewrite under a new name.
    Change(window, QStringLiteral("add"));
    QCOMPARE(BackupsIn(folder), backups);
}

void RunBackupTest::failedBackupLetsTheOperatorChoose_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    // Each change is paired with both answers; add is left out because Change's add path never
    // selects Moon.
    QTest::newRow("save, cancel") << QStringLiteral("save") << MsgAnswerCancel;
    QTest::newRow("save, go on") << QStringLiteral("save") << MsgAnswerOk;
    QTest::newRow("delete, cancel") << QStringLiteral("delete") << MsgAnswerCancel;
    QTest::newRow("delete, go on") << QStringLiteral("delete") << MsgAnswerOk;
}

void RunBackupTest::failedBackupLetsTheOperatorChoose()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Moon, Street}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    // A file where the backup folder would be: no backup can be made.
    QVERIFY(folder.WriteFile(QString::fromLatin1(BackupFolderName), "the operator's file"));
    const QList<QStringList> before = CatalogRows(folder.CatalogPath());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    // Boxes shown while the window opened are cleared, so index 0 of the history is the first box
    // the change raises.
    window.kit.messages->ClearHistory();
    if (change == QLatin1String("delete"))
        window.kit.messages->QueueAnswer(MsgAnswerOk); // the delete question
    window.kit.messages->QueueAnswer(answer);
    // Any box beyond the queued answers gets Cancel, so an unexpected extra question cannot let
    // the change through.
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);

    Change(window, change);
    const QList<ScriptedMessageBox::Shown>& shown = window.kit.messages->History();
    // The backup box follows the delete question, so it is at index 1 for a delete (question, then
    // backup) and at index 0 for a save.
    const int asked = change == QLatin1String("delete") ? 1 : 0;
    QVERIFY(shown.size() > asked);
    QVERIFY2(shown[asked].text.startsWith(QStringLiteral("修改目录之前的备份没有成功，目录还没有修改。\n错误号：")),
             qPrintable(shown[asked].text));
    QCOMPARE(shown[asked].style, MsgStyleOkCancel);
    QCOMPARE(FileBytes(QDir(folder.Path()).filePath(QString::fromLatin1(BackupFolderName))),
             QByteArray("the operator's file"));
    if (answer == MsgAnswerCancel) {
        // With Cancel nothing more is asked. Catalog rows, the settings bytes, the title box and
        // the edit mode all stay as they were.
        QCOMPARE(shown.size(), asked + 1);
        QCOMPARE(CatalogRows(folder.CatalogPath()), before);
        // SettingsBefore is compared as GBK bytes, the encoding the settings file is written in.
        QCOMPARE(FileBytes(folder.SettingsPath()), Gbk(SettingsBefore));
        QCOMPARE(window.form.Text2(1).Text(), Moon.name);
        QVERIFY(!window.form.State().AddMode);
    } else {
        QVERIFY(CatalogRows(folder.CatalogPath()) != before);
        // Asked once per run: the next change goes on without asking again.
        window.kit.messages->ClearHistory();
        // An add changes the catalog again; no box mentioning the backup may appear, since the
        // operator already chose for this run.
        Change(window, QStringLiteral("add"));
        for (const ScriptedMessageBox::Shown& box : window.kit.messages->History())
            QVERIFY(!box.text.contains(QStringLiteral("备份")));
    }
}

QTEST_MAIN(RunBackupTest)
#include "tst_run_backup.moc"
