// Which folder the window opens: the questions the operator is asked on a
// first run, for a folder that is gone or has no catalog, and for a folder
// that cannot be written; and the window on the folder it was given.
#include "tests/support/ActAsOrdinaryUser.h"
#include "backups/CatalogBackup.h"
#include "editor/CatalogFolderPrompt.h"
#include "tests/editor/EditorFixture.h"
#include "catalogfolder/FolderMemory.h"
#include "editor/MainMenus.h"
#include "toolkit/FlexGrid.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::ActAsOrdinaryUser;

namespace {

// Lists hidden and system entries too, leaving out . and .., so the before/after comparisons catch
// any file a step creates.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Folders of each kind an operator may point at, side by side.
class Folders
{
public:
    // Builds each kind of folder under one temporary root. Each step is joined with &&, so the
    // first failure skips the rest and leaves IsValid false. The name "missing" is never created.
    Folders()
    {
        const QDir root(m_root.path());
        // QTemporaryDir makes its root owner-only. Mode 0755 lets the ordinary user in
        // readOnlyFolder reach the folders beneath it.
        m_valid = m_root.isValid() && ::chmod(QFile::encodeName(m_root.path()).constData(), 0755) == 0;
        for (const char* name : {"catalog", "empty", "settings", "backups"})
            m_valid = m_valid && root.mkdir(QString::fromLatin1(name));
        m_valid = m_valid && OpenCatalog(Path(QStringLiteral("catalog"))).ok();
        // A catalog deleted by mistake, its backup beside it.
        const QString deleted = QDir(Path(QStringLiteral("backups"))).filePath(QStringLiteral("tarvio.mdb"));
        // The backups folder gets a real catalog, a backup of it, and then loses the catalog,
        // leaving only the backup behind.
        m_valid = m_valid && OpenCatalog(Path(QStringLiteral("backups"))).ok()
                  && TakeBackup(deleted, QDateTime::currentDateTime()).ok() && QFile::remove(deleted);
        QFile settings(SettingsFileIn(Path(QStringLiteral("settings"))));
        // write returns the number of bytes written, and 5 is the length of "[x]\r\n". Likewise 6
        // below is the length of "a file".
        m_valid = m_valid && settings.open(QIODevice::WriteOnly) && settings.write("[x]\r\n") == 5;
        // The file is closed so its bytes are on disk before a test looks at the folder.
        settings.close();
        QFile file(Path(QStringLiteral("file")));
        m_valid = m_valid && file.open(QIODevice::WriteOnly) && file.write("a file") == 6;
    }

    bool IsValid() const { return m_valid; }
    QString Root() const { return m_root.path(); }
    // "catalog", "empty", "settings", "backups" (of a catalog that is gone),
    // "file" or "missing".
    QString Path(const QString& name) const { return name.isEmpty() ? QString() : QDir(m_root.path()).filePath(name); }

private:
    // Destroying Folders removes the root and everything created under it, so each test starts
    // fresh.
    QTemporaryDir m_root;
    bool m_valid = false;
};

} // namespace

class CatalogFolderPromptTest : public QObject
{
    Q_OBJECT

private slots:
    void settle_data();
    void settle();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void windowShowsItsFolder();
    void windowOnReadOnlyFolder();
    void openFolderFromMenu();
};

// Each row scripts the operator: the answers to the message boxes and the folders picked in the
// dialog are used in queue order. It then states which boxes must appear, in what style, and where
// the window ends up.
void CatalogFolderPromptTest::settle_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("start");       // the folder the rule gave
    QTest::addColumn<QList<int>>("answers");  // to the message boxes, in order
    QTest::addColumn<QStringList>("picked");  // in the folder dialog, in order ("" cancels)
    QTest::addColumn<QStringList>("messages"); // what each box begins with
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QString>("opened");      // empty: the operator cancelled
    QTest::addColumn<int>("openedOrigin");

    // FolderOrigin values are stored as ints because the table's columns hold ints. settle casts
    // them back.
    const int none = static_cast<int>(FolderOrigin::None);
    const int line = static_cast<int>(FolderOrigin::CommandLine);
    const int program = static_cast<int>(FolderOrigin::ProgramFolder);
    const int remembered = static_cast<int>(FolderOrigin::Remembered);
    const int chosen = static_cast<int>(FolderOrigin::Chosen);
    const int ok = MsgAnswerOk;
    const int cancel = MsgAnswerCancel;
    const QString firstRun = QStringLiteral("请选择媒体服务器的目录。");
    const QString gone = QStringLiteral("上次打开的目录已不存在（也许是网络共享没有挂载）：");
    const QString noCatalog = QStringLiteral("目录中没有电影目录文件 tarvio.mdb：");
    const QString unusable = QStringLiteral("无法打开目录：");

    QTest::newRow("named folder with a catalog: no question")
        << line << "catalog" << QList<int>{} << QStringList{} << QStringList{} << QList<int>{} << "catalog" << line;
    // A program folder holding only settings is accepted without a question. No catalog is made
    // here either, since settle checks that the folder tree is unchanged.
    QTest::newRow("program folder with settings only makes its catalog as always")
        << program << "settings" << QList<int>{} << QStringList{} << QStringList{} << QList<int>{} << "settings" << program;
    // A first run has no start folder (an empty name maps to an empty path). The explanation box
    // comes first, then the dialog, and the opened folder's origin becomes Chosen.
    QTest::newRow("first run: explained, then chosen")
        << none << "" << QList<int>{ok} << QStringList{"catalog"} << QStringList{firstRun} << QList<int>{MsgStyleOkCancel}
        << "catalog" << chosen;
    QTest::newRow("first run: cancelled at the explanation")
        << none << "" << QList<int>{cancel} << QStringList{} << QStringList{firstRun} << QList<int>{MsgStyleOkCancel}
        << "" << none;
    QTest::newRow("first run: cancelled in the dialog")
        << none << "" << QList<int>{ok} << QStringList{""} << QStringList{firstRun} << QList<int>{MsgStyleOkCancel} << "" << none;
    QTest::newRow("remembered folder gone: said so, another chosen")
        << remembered << "missing" << QList<int>{ok} << QStringList{"catalog"} << QStringList{gone}
        << QList<int>{MsgStyleOkCancel} << "catalog" << chosen;
    QTest::newRow("remembered folder gone: cancelled")
        << remembered << "missing" << QList<int>{cancel} << QStringList{} << QStringList{gone} << QList<int>{MsgStyleOkCancel}
        << "" << none;
    QTest::newRow("named file: said so, another chosen")
        << line << "file" << QList<int>{ok} << QStringList{"catalog"} << QStringList{unusable} << QList<int>{MsgStyleOkCancel}
        << "catalog" << chosen;
    // Ok at the New/Cancel box keeps the empty folder with its CommandLine origin. The catalog
    // itself is not created at this stage.
    QTest::newRow("no catalog: 新建")
        << line << "empty" << QList<int>{ok} << QStringList{} << QStringList{noCatalog} << QList<int>{MsgStyleNewCancel}
        << "empty" << line;
    QTest::newRow("no catalog but its backups: the window offers them, nothing asked here")
        << line << "backups" << QList<int>{} << QStringList{} << QStringList{} << QList<int>{} << "backups" << line;
    QTest::newRow("no catalog: 取消, then a folder with one")
        << line << "empty" << QList<int>{cancel} << QStringList{"catalog"} << QStringList{noCatalog}
        << QList<int>{MsgStyleNewCancel} << "catalog" << chosen;
    // A remembered folder without a catalog gets the same New/Cancel box. Cancelling there and
    // then in the dialog opens nothing.
    QTest::newRow("no catalog: 取消, then the dialog cancelled")
        << remembered << "settings" << QList<int>{cancel} << QStringList{""} << QStringList{noCatalog}
        << QList<int>{MsgStyleNewCancel} << "" << none;
    // Every folder picked from the dialog is checked again. Here the first pick has no catalog, so
    // the box appears a second time for the next pick.
    QTest::newRow("chosen folder without catalog asked about, and the next one too")
        << none << "" << QList<int>{ok, cancel, ok} << QStringList{"empty", "settings"}
        << QStringList{firstRun, noCatalog, noCatalog} << QList<int>{MsgStyleOkCancel, MsgStyleNewCancel, MsgStyleNewCancel}
        << "settings" << chosen;
}

void CatalogFolderPromptTest::settle()
{
    QFETCH(int, origin);
    QFETCH(QString, start);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, styles);
    QFETCH(QString, opened);
    QFETCH(int, openedOrigin);

    const Folders folders;
    QVERIFY(folders.IsValid());
    ScriptedMessageBox messageBox;
    for (const int answer : answers)
        messageBox.QueueAnswer(answer);
    // Any box the row did not script gets -1 instead of a real answer. The history count below
    // then shows that extra box.
    messageBox.SetDefaultAnswer(-1);
    ScriptedFolderDialog folderDialog;
    for (const QString& name : picked)
        name.isEmpty() ? folderDialog.QueueCancel() : folderDialog.QueueFolder(folders.Path(name));
    // Takes a snapshot of the root and of each folder in it, so the end of the test can show that
    // settling created nothing anywhere.
    const QStringList before = entries(folders.Root());
    QMap<QString, QStringList> contentsBefore;
    for (const QString& name : before)
        contentsBefore.insert(name, entries(folders.Path(name)));

    const std::optional<FolderToOpen> result = SettleCatalogFolder(
        FolderChoice{folders.Path(start), static_cast<FolderOrigin>(origin)}, messageBox, folderDialog, nullptr);

    QCOMPARE(messageBox.History().size(), messages.size());
    for (qsizetype index = 0; index < messages.size(); ++index) {
        QVERIFY2(messageBox.History()[index].text.startsWith(messages[index]), qPrintable(messageBox.History()[index].text));
        QCOMPARE(messageBox.History()[index].style, styles[index]);
    }
    // Zero pending answers in both fakes means every scripted reply was used up. The
    // StartFoldersShown count shows the dialog opened once per pick.
    QCOMPARE(messageBox.PendingAnswers(), 0);
    QCOMPARE(folderDialog.PendingAnswers(), 0);
    QCOMPARE(folderDialog.StartFoldersShown().size(), picked.size());
    if (opened.isEmpty()) {
        QVERIFY(!result);
    } else {
        QVERIFY(result);
        QCOMPARE(result->folder, folders.Path(opened));
        QCOMPARE(static_cast<int>(result->origin), openedOrigin);
        // None of these folders has had its write permission removed, so a result is never marked
        // read-only.
        QVERIFY(!result->readOnly);
    }
    // Asking makes nothing: no catalog, no folder where one had gone.
    QCOMPARE(entries(folders.Root()), before);
    for (const QString& name : before)
        QCOMPARE(entries(folders.Path(name)), contentsBefore.value(name));
}

// A folder the operator cannot write: opened for reading, with a word about
// it; without a catalog there is nothing to read, and nothing can be made.
void CatalogFolderPromptTest::readOnlyFolder_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opened");

    QTest::newRow("with a catalog") << "catalog" << QStringLiteral("目录不能写入，只能查看：") << true;
    QTest::newRow("without a catalog") << "empty" << QStringLiteral("目录中没有电影目录文件 tarvio.mdb：") << false;
}

// Mode 0555 removes write permission. The call runs as an ordinary user because a superuser
// ignores mode bits. The mode is set back to 0755 afterwards so the temporary root can be removed.
void CatalogFolderPromptTest::readOnlyFolder()
{
    QFETCH(QString, start);
    QFETCH(QString, message);
    QFETCH(bool, opened);

    const Folders folders;
    QVERIFY(folders.IsValid());
    const QByteArray folder = QFile::encodeName(folders.Path(start));
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    ScriptedMessageBox messageBox;
    ScriptedFolderDialog folderDialog;
    // A cancel is queued for the folder dialog before SettleCatalogFolder runs.
    folderDialog.QueueCancel();
    std::optional<FolderToOpen> result;
    {
        // The ordinary-user scope ends before the chmod back to 0755, so the mode is restored with
        // the test's own rights.
        ActAsOrdinaryUser user;
        if (!user.ok())
            QSKIP("cannot act as an ordinary user here");
        result = SettleCatalogFolder(FolderChoice{folders.Path(start), FolderOrigin::CommandLine}, messageBox, folderDialog,
                                     nullptr);
    }
    QVERIFY(::chmod(folder.constData(), 0755) == 0);

    QCOMPARE(messageBox.History().size(), 1);
    QVERIFY2(messageBox.History()[0].text.startsWith(message), qPrintable(messageBox.History()[0].text));
    QCOMPARE(result.has_value(), opened);
    if (opened)
        QVERIFY(result->readOnly);
    else
        QVERIFY(messageBox.History()[0].text.contains(QStringLiteral("无法在这里新建")));
}

// The title names the folder; a folder given after the load is opened at
// once, as 打开目录… does.
void CatalogFolderPromptTest::windowShowsItsFolder()
{
    ProgramFolder first;
    ProgramFolder second;
    QVERIFY(first.IsValid() && second.IsValid());
    QVERIFY(first.AddMovies({Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"))}));
    QVERIFY(second.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14")),
                              Movie(QStringLiteral("动作"), QStringLiteral("时间借贷所"), QStringLiteral("2024-01-08"))}));

    EditorWindow window(first.Path());
    window.form.SetCatalogFolder(first.Path(), false);
    QVERIFY(window.Open());
    QCOMPARE(window.form.windowTitle(), QStringLiteral("[Orvane]多媒体播放器-Selvaro — %1").arg(first.Path()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);

    window.form.SetCatalogFolder(second.Path(), false);
    QCOMPARE(window.form.ProgramFolder(), second.Path());
    QCOMPARE(window.form.windowTitle(), QStringLiteral("[Orvane]多媒体播放器-Selvaro — %1").arg(second.Path()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    QCOMPARE(window.kit.messages->History().size(), 0);
    // On a folder that can be written, buttons 0, 1 and 3 are enabled. windowOnReadOnlyFolder
    // expects the opposite.
    for (const int index : {0, 1, 3})
        QVERIFY(window.form.Command3(index).isEnabled());
}

// A folder that cannot be written: the list is there, no error box, and
// adding, saving and deleting are off, so nothing can be lost on the way.
void CatalogFolderPromptTest::windowOnReadOnlyFolder()
{
    ProgramFolder folder;
    QVERIFY(folder.IsValid());
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21")),
                              Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14"))}));
    QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\n")));
    const QByteArray path = QFile::encodeName(folder.Path());
    QVERIFY(::chmod(path.constData(), 0555) == 0);

    EditorWindow window(folder.Path());
    // The true argument opens the folder read-only. The catalog bytes are read beforehand so the
    // test can show they are untouched afterwards.
    window.form.SetCatalogFolder(folder.Path(), true);
    QFile catalog(folder.CatalogPath());
    QVERIFY(catalog.open(QIODevice::ReadOnly));
    const QByteArray bytes = catalog.readAll();
    catalog.close();
    {
        ActAsOrdinaryUser user;
        if (!user.ok()) {
            // The mode is restored before skipping, because QSKIP leaves the function and the
            // temporary folder must still be removable.
            QVERIFY(::chmod(path.constData(), 0755) == 0);
            QSKIP("cannot act as an ordinary user here");
        }
        QVERIFY(window.Open());
        ClickMovie(window.form, QStringLiteral("长街追风"));
        // The click handlers are called directly, which bypasses the disabled buttons. This checks
        // that the handlers themselves write nothing and raise no box.
        window.form.Command3_Click(1);
        window.form.Command3_Click(3);
        window.form.Command3_Click(0);
    }
    QVERIFY(::chmod(path.constData(), 0755) == 0);

    QCOMPARE(window.kit.messages->History().size(), 0);
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    QVERIFY(window.form.windowTitle().endsWith(QStringLiteral("%1（只读）").arg(folder.Path())));
    for (const int index : {0, 1, 3})
        QVERIFY(!window.form.Command3(index).isEnabled());
    QVERIFY(window.form.Command3(2).isEnabled());
    QVERIFY(catalog.open(QIODevice::ReadOnly));
    QCOMPARE(catalog.readAll(), bytes);
    // Only the settings file and the catalog remain, so no backup or other file was created beside
    // them.
    QCOMPARE(entries(folder.Path()), QStringList({QStringLiteral("mediaserver.ini"), QStringLiteral("tarvio.mdb")}));
}

// 文件 → 打开目录…: the chosen folder's catalog in the window and remembered
// for the next start; cancelled (in the dialog, or at 新建/取消 and then in
// the dialog), the window stays where it was and nothing is made.
void CatalogFolderPromptTest::openFolderFromMenu()
{
    ProgramFolder first;
    ProgramFolder second;
    ProgramFolder empty;
    QVERIFY(first.IsValid() && second.IsValid() && empty.IsValid());
    QVERIFY(first.AddMovies({Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"))}));
    QVERIFY(second.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14")),
                              Movie(QStringLiteral("动作"), QStringLiteral("时间借贷所"), QStringLiteral("2024-01-08"))}));

    EditorWindow window(first.Path());
    window.form.SetCatalogFolder(first.Path(), false);
    QVERIFY(window.Open());
    QAction* openFolder = nullptr;
    for (QAction* action : window.form.Menus().Menu(MainMenus::Name::File).actions())
        if (action->text() == QStringLiteral("打开目录(&O)…"))
            openFolder = action;
    QVERIFY(openFolder != nullptr);
    // The action carries the platform's standard Open shortcut.
    QCOMPARE(openFolder->shortcut(), QKeySequence(QKeySequence::Open));

    // Both failed attempts are scripted and triggered before any check, so each check below covers
    // both of them.
    window.kit.folders->QueueCancel();
    openFolder->trigger();
    window.kit.folders->QueueFolder(empty.Path());
    window.kit.messages->QueueAnswer(MsgAnswerCancel); // 取消 at 新建/取消
    window.kit.folders->QueueCancel();
    openFolder->trigger();
    QCOMPARE(window.form.ProgramFolder(), first.Path());
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
    // Cancelling at New/Cancel leaves the empty folder empty, and nothing is remembered for the
    // next start.
    QCOMPARE(entries(empty.Path()), QStringList());
    QCOMPARE(FolderMemory().LastFolder(), QString());
    // The first dialog opens in the window's current folder.
    QCOMPARE(window.kit.folders->StartFoldersShown().first(), first.Path());

    window.kit.folders->QueueFolder(second.Path());
    openFolder->trigger();
    QCOMPARE(window.form.ProgramFolder(), second.Path());
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);
    QVERIFY(window.form.windowTitle().endsWith(second.Path()));
    QCOMPARE(FolderMemory().LastFolder(), second.Path());
    // Across all three attempts, the only box shown is the New/Cancel question for the empty
    // folder.
    QCOMPARE(window.kit.messages->History().size(), 1); // only the 新建/取消 question
}

QTEST_MAIN(CatalogFolderPromptTest)
#include "tst_catalog_folder_prompt.moc"
