// The window's import and export on the real window, headless: the menu
// items, their previews, the work off the window's thread, and the offer to
// convert an Access catalog at start-up.
#include "tests/access/AccessFixtures.h"
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "tests/editor/CatalogFile.h"
#include "undo/CatalogHistory.h"
#include "tests/editor/EditorFixture.h"
#include "toolkit/FlexGrid.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/transfer/ScriptedTransferDialogs.h"
#include "tests/support/TestTime.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::ScriptedTransferDialogs;

namespace {

// Drives the real editor window headless through its File and Edit menu items to check CSV and
// Access import, CSV export and the conversion of an Access catalog when a folder is opened.
// scriptTransfers installs a ScriptedTransferDialogs whose queues (importFiles, encodings,
// codePages, exportChoices) answer the window's file, encoding and code-page dialogs.
// window.kit.messages answers message boxes from queued answers and keeps every text shown.
// Dialogs must be installed and answers queued before the window asks for them, so setup comes
// before Open() and answers before the trigger. Work that finishes off the window's thread is
// awaited by polling for a message with the QTRY_ macros, and results are read back from the
// catalog's bytes and rows, its backups, the grid's row count and the undo history.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True once any text the message box has shown so far contains `text` as a substring, so a test
// can look for the fixed part of a message that also carries a file name or a count; inside a
// QTRY_ macro it is re-evaluated on every poll.
bool anyMessageContains(const ScriptedMessageBox& messages, const QString& text)
{
    for (const QString& shown : MessageTexts(messages))
        if (shown.contains(text))
            return true;
    return false;
}

// Starts 文件 → 导入 CSV… on the folder's file `name` or 导入 Access 目录… on
// the Access fixture `name`, its dialogs answered: UTF-8, or GB18030.
void startImport(EditorWindow& window, ScriptedTransferDialogs& script, const QString& source, const QString& name)
{
    // Any source other than "access" is taken as a CSV file.
    const bool access = source == QLatin1String("access");
    // Access sources come from the test fixtures, while CSV names are resolved in the window's
    // program folder, so a CSV must already have been written there, as ImportWindow does for
    // in.csv.
    script.importFiles.enqueue(access ? test::accessFixture(name)
                                      : QDir(window.form.ProgramFolder()).filePath(name));
    // Only the answer the chosen import asks for is queued: a code page for Access, an encoding
    // for CSV.
    if (access)
        script.codePages.enqueue(Jet3CodePage::Gb18030);
    else
        script.encodings.enqueue(CsvEncoding::Utf8);
    QAction* item = MenuItem(window.form, MainMenus::Name::File,
                             access ? QStringLiteral("导入 Access 目录…") : QStringLiteral("导入 CSV…"));
    // QVERIFY returns from this helper only, not from the calling test, which then goes on and
    // fails on its own later checks.
    QVERIFY(item);
    // Callers read the message texts right after this returns, so anything the window asks before
    // its work leaves the thread, such as the new-column or failed-backup question, is already
    // recorded here.
    item->trigger();
}

// The one movie the catalog holds before an import.
const MovieRecord Existing = Movie(QStringLiteral("剧情"), QStringLiteral("原有"), QStringLiteral("2001-01-01"));

// The window's import and export dialogs, answered by the script returned.
ScriptedTransferDialogs* scriptTransfers(Form_Server& form)
{
    // The form takes ownership; the test keeps only the raw pointer to fill the queues and read
    // what the script recorded, and uses it only while the window lives.
    auto dialogs = std::make_unique<ScriptedTransferDialogs>();
    ScriptedTransferDialogs* script = dialogs.get();
    form.SetTransferDialogs(std::move(dialogs));
    return script;
}

// A header and two movies with CRLF line ends, all UTF-8; importing it once adds two rows.
const QByteArray TwoMoviesCsv("片名,类型,收录日期\r\n英雄,动作,2002-12-14\r\n花样年华,爱情,2000-09-29\r\n");

// A program folder holding one movie (Existing) and `csv` as in.csv, and a
// window on it whose import and export dialogs `script` answers. The window
// opens on Open(), so that a test can look at or change the folder first.
struct ImportWindow
{
    // Members are initialised in declaration order, so folder must stay declared before window,
    // whose constructor reads folder.Path(), and window before script.
    explicit ImportWindow(const QByteArray& csv = TwoMoviesCsv, bool withExisting = true)
        : window(folder.Path()), script(scriptTransfers(window.form))
    {
        // A failed step is kept in ready instead of being checked here, and surfaces through
        // Open(); with withExisting false the catalog starts with no movie.
        ready = (!withExisting || folder.AddMovies({Existing}).ok()) && folder.WriteFile(QStringLiteral("in.csv"), csv);
    }
    // Short-circuits: when setup failed the window is never opened and Open() reports false.
    bool Open() { return ready && window.Open(); }

    // The tests unpack these four public members with a structured binding, which depends on their
    // number and this order.
    ProgramFolder folder;
    EditorWindow window;
    ScriptedTransferDialogs* script;
    bool ready = false;
};

} // namespace

// Each slot builds its own program folder and window, so no test depends on another's catalog,
// queues or message history.
class TransferWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void importsCsvFromTheMenu()
    {
        ImportWindow setUp;
        QVERIFY(setUp.Open());
        auto& [folder, window, script, ready] = setUp;
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("in.csv")));
        script->encodings.enqueue(CsvEncoding::Utf8);
        QAction* item = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 CSV…"));
        QVERIFY(item);
        item->trigger();
        // Import runs off the window's thread, so the completion message is polled for up to 20
        // seconds instead of being checked once.
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        // One detection was recorded, and it found UTF-8 for the bytes of TwoMoviesCsv.
        QCOMPARE(script->detected, std::vector<CsvEncoding>{CsvEncoding::Utf8});
        QVERIFY(script->previews.at(0).ok());
        // The preview holds the two data rows; the header line is not counted as a row.
        QCOMPARE(script->previews.at(0).value().rows.size(), std::size_t(2));
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 4); // header + 3 movies
    }

    // A header column the catalog lacks is added only when the operator says
    // so after the preview; Cancel imports nothing and takes no backup.
    void newCsvColumnsAreAskedFor_data()
    {
        // answer is the reply to the new-column question; rows is how many movies the catalog then
        // lists.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("cancel") << MsgAnswerCancel << 1;
        QTest::newRow("add them") << MsgAnswerOk << 2;
    }
    void newCsvColumnsAreAskedFor()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        // The header's second column is misspelt "tpye", so it matches none of the catalog's
        // columns and the window must ask about it.
        ImportWindow setUp(QByteArray("name,tpye\r\n") + QStringLiteral("新片,动作\r\n").toUtf8());
        auto& [folder, window, script, ready] = setUp;
        QVERIFY(setUp.Open());
        // Captured before Open() so the cancel case can prove the catalog file is byte-for-byte
        // untouched.
        const QByteArray catalogBefore = bytesOf(folder.CatalogPath());
        // Cleared so that shown[0] is the new-column question and not anything Open() displayed.
        window.kit.messages->ClearHistory();
        // Queued before the trigger because the question is asked while trigger() is still
        // running.
        window.kit.messages->QueueAnswer(answer);
        startImport(window, *script, QStringLiteral("csv"), QStringLiteral("in.csv"));
        const QStringList shown = MessageTexts(*window.kit.messages);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown[0].contains(QStringLiteral("表头中的列 tpye 既不是目录的七列")), qPrintable(shown[0]));
        if (answer == MsgAnswerOk)
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        // Cancel gives 1 + 1 = 2 grid rows (header and Existing), adding the column gives 2 + 1 =
        // 3 with the new movie.
        QCOMPARE(window.form.MSFlexGrid1().Rows(), rows + 1);
        if (answer != MsgAnswerOk) {
            QCOMPARE(bytesOf(folder.CatalogPath()), catalogBefore);
            // No backup folder exists, so the backup is taken only after the operator agrees.
            QVERIFY(!QFileInfo::exists(BackupFolderOf(folder.CatalogPath())));
        }
    }

    // An Access file cut short imports nothing, and the window says how many
    // rows the table holds and how many could be read.
    void cutShortAccessFileIsRefused()
    {
        // Not opened yet: the cut-short file has to be in the folder first.
        ImportWindow setUp;
        auto& [folder, window, script, ready] = setUp;
        // The whole fixture is unpacked into the folder, read, then deleted so that only cut.mdb
        // remains there.
        const QString whole = test::unpackedFixture(QStringLiteral("tarvio-20k.mdb"), folder.Path());
        QVERIFY(!whole.isEmpty());
        QByteArray bytes = bytesOf(whole);
        QVERIFY(QFile::remove(whole));
        // Cut to half, rounded down to a multiple of 4096 bytes: a 10,000,000-byte file becomes
        // 5,000,000 and then 1220 × 4096 = 4,997,120 bytes.
        bytes.truncate(bytes.size() / 2 / 4096 * 4096);
        QVERIFY(folder.WriteFile(QStringLiteral("cut.mdb"), bytes));
        QVERIFY(setUp.Open());
        window.kit.messages->ClearHistory();
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("cut.mdb")));
        script->codePages.enqueue(Jet3CodePage::Gb18030);
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 Access 目录…"))->trigger();
        // The message names the 20000 rows the table declares before the count actually read; the
        // limit is longer than elsewhere and passes through test::Stretched.
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("有 20000 行，只读到")), test::Stretched(60000));
        QVERIFY(!anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")));
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 2); // header + the one movie there
    }

    void badCsvRowsAreSkippedOnlyWhenTheOperatorSaysSo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("skip them") << MsgAnswerOk << 3;
        QTest::newRow("import nothing") << MsgAnswerCancel << 2;
    }
    void badCsvRowsAreSkippedOnlyWhenTheOperatorSaysSo()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        ImportWindow setUp(QByteArray("name,type\r\n英雄,动作\r\n坏行\r\n"));
        QVERIFY(setUp.Open());
        auto& [folder, window, script, ready] = setUp;
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("in.csv")));
        script->encodings.enqueue(CsvEncoding::Utf8);
        // The one answer queued is the reply to the skip question.
        window.kit.messages->QueueAnswer(answer);
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 CSV…"))->trigger();
        // The bad-line message is shown before any completion message, so it is waited for first.
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("第 3 行")), 20000);
        if (answer == MsgAnswerOk)
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        // Skipping gives header, Existing and 英雄 = 3 rows; importing nothing leaves header and
        // Existing = 2; the grid may update after the message, hence the polling compare.
        QTRY_COMPARE_WITH_TIMEOUT(window.form.MSFlexGrid1().Rows(), rows, 20000);
    }

    // Each import is backed up before it adds anything: the backup holds the
    // catalog as it was just before, the second import's too.
    void importsAreBackedUpFirst_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("added");
        // added is how many movies one import brings: 2 from the CSV, 16 from the Access fixture.
        QTest::newRow("CSV") << QStringLiteral("csv") << QStringLiteral("in.csv") << 2;
        QTest::newRow("Access") << QStringLiteral("access") << QStringLiteral("tarvio-jet4.mdb") << 16;
    }
    void importsAreBackedUpFirst()
    {
        QFETCH(QString, source);
        QFETCH(QString, file);
        QFETCH(int, added);
        ImportWindow setUp;
        QVERIFY(setUp.Open());
        auto& [folder, window, script, ready] = setUp;
        // The catalog's rows before each round, so each round's newest backup can be compared with
        // the state just before it.
        QList<QList<QStringList>> before;
        for (int round = 1; round <= 2; ++round) {
            before.append(CatalogRows(folder.CatalogPath()));
            window.kit.messages->ClearHistory();
            startImport(window, *script, source, file);
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
            // The same file imported twice adds its movies twice: for CSV, 1 + 1 × 2 = 3 rows
            // after the first round and 1 + 2 × 2 = 5 after the second.
            QCOMPARE(CatalogRows(folder.CatalogPath()).size(), 1 + round * added);
            const std::vector<ListedBackup> backups = ListBackups(folder.CatalogPath());
            // One backup per import, so the count equals the round.
            QCOMPARE(backups.size(), std::size_t(round));
            // Newest first; a backup within the same second gets the next sequence.
            QCOMPARE(CatalogRows(backups[0].path), before.last());
        }
    }

    // An import is one undo step: undo takes every movie it added away, redo
    // puts them back under their own row ids, every column as it was.
    void importIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("file");
        QTest::newRow("CSV") << QStringLiteral("csv") << QStringLiteral("in.csv");
        QTest::newRow("Access") << QStringLiteral("access") << QStringLiteral("tarvio-jet4.mdb");
    }
    void importIsOneUndoStep()
    {
        QFETCH(QString, source);
        QFETCH(QString, file);
        ImportWindow setUp;
        QVERIFY(setUp.Open());
        auto& [folder, window, script, ready] = setUp;
        // rowid is read along with every column so that redo is checked to restore the same row
        // ids, not just the same values.
        const auto wholeTable = [&] {
            return test::readRows(folder.CatalogPath(), QStringLiteral("SELECT rowid, * FROM mov ORDER BY rowid"));
        };
        const QList<QStringList> before = wholeTable();
        startImport(window, *script, source, file);
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        const QList<QStringList> imported = wholeTable();
        QVERIFY(imported.size() > before.size());

        QAction* undo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("撤销"));
        QAction* redo = MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("重做"));
        QVERIFY(undo && redo);
        // The undo item names the step after the imported file, e.g. "撤销 导入[in.csv](&U)".
        QCOMPARE(undo->text(), QStringLiteral("撤销 导入[%1](&U)").arg(file));
        undo->trigger();
        // Undo is carried out as background work; the catalog file is only read once it has
        // finished.
        QVERIFY(AwaitSafetyWork(window.form));
        QCOMPARE(wholeTable(), before);
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 2); // header + the movie that was there
        redo->trigger();
        QVERIFY(AwaitSafetyWork(window.form));
        QCOMPARE(wholeTable(), imported);
        // Every catalog row plus the header, e.g. 3 + 1 = 4 grid rows after the CSV import.
        QCOMPARE(window.form.MSFlexGrid1().Rows(), imported.size() + 1);
    }

    // Another program removed one of the imported movies: undo refuses,
    // naming it, and takes none of them away.
    void importUndoRefusedAfterAnotherProgramsChange()
    {
        // Without Existing the catalog holds only the two imported movies.
        ImportWindow setUp(TwoMoviesCsv, false);
        QVERIFY(setUp.Open());
        auto& [folder, window, script, ready] = setUp;
        startImport(window, *script, QStringLiteral("csv"), QStringLiteral("in.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        // Deletes one imported movie through a separate connection, so the window's history does
        // not know of it.
        QVERIFY(RemoveBehindTheWindow(folder, QStringLiteral("花样年华")));
        const QList<QStringList> behind = CatalogRows(folder.CatalogPath());
        window.kit.messages->ClearHistory();
        MenuItem(window.form, MainMenus::Name::Edit, QStringLiteral("撤销"))->trigger();
        // QTRY_VERIFY polls with its default timeout; the refusal names the movie that was
        // changed.
        QTRY_VERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("[花样年华]电影记录在这次修改之后被其他程序改过")));
        // The catalog stays as the other program left it: 英雄 is still there.
        QCOMPARE(CatalogRows(folder.CatalogPath()), behind);
    }

    // A backup that fails stops the import unless the operator goes on
    // without one; Cancel changes nothing.
    void failedBackupLetsTheOperatorChoose_data()
    {
        // rows counts catalog rows: 1 (Existing only) on cancel, 1 + 2 = 3 after the CSV and 1 +
        // 16 = 17 after the Access import.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("CSV, cancel") << QStringLiteral("csv") << QStringLiteral("in.csv") << MsgAnswerCancel << 1;
        QTest::newRow("CSV, go on") << QStringLiteral("csv") << QStringLiteral("in.csv") << MsgAnswerOk << 3;
        QTest::newRow("Access, cancel") << QStringLiteral("access") << QStringLiteral("tarvio-jet4.mdb")
                                        << MsgAnswerCancel << 1;
        QTest::newRow("Access, go on") << QStringLiteral("access") << QStringLiteral("tarvio-jet4.mdb") << MsgAnswerOk
                                       << 17;
    }
    void failedBackupLetsTheOperatorChoose()
    {
        QFETCH(QString, source);
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(int, rows);
        ImportWindow setUp;
        auto& [folder, window, script, ready] = setUp;
        // A file where the backup folder would be: no backup can be made.
        QVERIFY(folder.WriteFile(QString::fromLatin1(BackupFolderName), "the operator's file"));
        // Read after the blocking file is written but before the window opens, as the reference
        // for the cancel case.
        const QByteArray catalogBefore = bytesOf(folder.CatalogPath());
        QVERIFY(setUp.Open());
        window.kit.messages->ClearHistory();
        // The one answer goes to the failed-backup question, which is asked before any import
        // begins.
        window.kit.messages->QueueAnswer(answer);

        startImport(window, *script, source, file);
        const QStringList shown = MessageTexts(*window.kit.messages);
        QVERIFY(!shown.isEmpty());
        // The message opens with the fixed sentence saying the catalog is unchanged, and is
        // followed by the error number.
        QVERIFY2(shown[0].startsWith(QStringLiteral("修改目录之前的备份没有成功，目录还没有修改。\n错误号：")),
                 qPrintable(shown[0]));
        // Offered as OK/Cancel, so the operator can go on without a backup.
        QCOMPARE(window.kit.messages->History().at(0).style, MsgStyleOkCancel);
        // Going on without a backup must still lead to a completed import.
        if (answer == MsgAnswerOk) {
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        } else {
            // No import was started, so none can change the catalog later.
            QCOMPARE(MessageTexts(*window.kit.messages).size(), 1);
            QCOMPARE(bytesOf(folder.CatalogPath()), catalogBefore);
        }
        QCOMPARE(CatalogRows(folder.CatalogPath()).size(), rows);
        // Whichever answer was given, the file standing where the backup folder would be keeps its
        // bytes.
        QCOMPARE(bytesOf(QDir(folder.Path()).filePath(QString::fromLatin1(BackupFolderName))),
                 QByteArray("the operator's file"));
    }

    // A source that would add nothing is refused before any backup is taken.
    void sourceThatAddsNothingIsRefusedBeforeTheBackup_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // written to the folder's file for a CSV
        QTest::addColumn<QString>("reason");
        // reason is the part of the refusal each source must name: an empty file, a first line
        // that is no header, or the missing table of movies.
        QTest::newRow("empty CSV") << QStringLiteral("csv") << QStringLiteral("in.csv") << QByteArray()
                                   << QStringLiteral("是空文件");
        QTest::newRow("CSV without a header") << QStringLiteral("csv") << QStringLiteral("in.csv")
                                              << QByteArray("剧情,英雄,2002-12-14\r\n")
                                              << QStringLiteral("第 1 行不是目录的表头");
        QTest::newRow("Access file without mov") << QStringLiteral("access") << QStringLiteral("tarvio-no-mov.mdb")
                                                 << QByteArray() << QStringLiteral("movies");
    }
    void sourceThatAddsNothingIsRefusedBeforeTheBackup()
    {
        QFETCH(QString, source);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Every row writes its bytes to in.csv; for the Access row they are empty and the file is
        // never read.
        ImportWindow setUp(bytes);
        auto& [folder, window, script, ready] = setUp;
        const QByteArray catalogBefore = bytesOf(folder.CatalogPath());
        QVERIFY(setUp.Open());
        window.kit.messages->ClearHistory();

        startImport(window, *script, source, file);
        const QStringList shown = MessageTexts(*window.kit.messages);
        // Exactly one message, the refusal; there is neither a backup question nor a completion
        // message.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("错误号：")) && shown[0].contains(reason), qPrintable(shown[0]));
        // No backup folder, so the refusal came before any backup.
        QVERIFY(!QFileInfo::exists(BackupFolderOf(folder.CatalogPath())));
        QCOMPARE(bytesOf(folder.CatalogPath()), catalogBefore);
    }

    void exportsCsvFromTheMenu()
    {
        // Built directly rather than through ImportWindow: an export needs no in.csv and no
        // scripted import answers.
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))}).ok());
        EditorWindow window(folder.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        QVERIFY(window.Open());
        const QString csv = QDir(folder.Path()).filePath(QStringLiteral("out.csv"));
        // The export dialog answers with this path and GBK; it is the only entry queued.
        script->exportChoices.enqueue(ExportChoice{csv, CsvEncoding::Gbk, false});
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导出 CSV…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("已导出 1 部电影")), 20000);
        const QByteArray bytes = bytesOf(csv);
        // A GBK file starts straight with the quoted header, with nothing before it, whereas the
        // UTF-8 export checked further on carries a prefix.
        QVERIFY(bytes.startsWith("\"type\",\"ul\",\"name\""));
        QVERIFY(bytes.contains("\"\xD3\xA2\xD0\xDB\"")); // 英雄 in GBK
    }

    // Answered 是 to "replace it?", the export still never lands on the
    // catalog, its settings file or a backup, nor through a link to one.
    void exportNeverReplacesTheCatalogsFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("link"); // "", or the name of a link in the folder made to lead to the target
        // Each target is a file the catalog folder depends on; link is the name of a link that
        // leads to it.
        QTest::newRow("the catalog") << "tarvio.mdb" << "";
        QTest::newRow("the settings file") << "mediaserver.ini" << "";
        QTest::newRow("the catalog through a link") << "tarvio.mdb" << "movies.csv";
    }
    void exportNeverReplacesTheCatalogsFiles()
    {
        QFETCH(QString, target);
        QFETCH(QString, link);
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))}).ok());
        // A settings file with content, so its bytes can be compared after the refused export.
        QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\n")));
        const QString targetPath = QDir(folder.Path()).filePath(target);
        QString chosen = targetPath;
        if (!link.isEmpty()) {
            chosen = QDir(folder.Path()).filePath(link);
            // The dialog is given the link's path while the target's bytes are compared, so
            // writing through the link would show up as a change.
            QVERIFY(QFile::link(targetPath, chosen));
        }
        EditorWindow window(folder.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        QVERIFY(window.Open());
        const QByteArray before = bytesOf(targetPath);
        script->exportChoices.enqueue(ExportChoice{chosen, CsvEncoding::Utf8, true});
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导出 CSV…"))->trigger();
        // The refusal to write is awaited; then no success message may follow and the target keeps
        // its bytes.
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("不能写入")), 20000);
        QVERIFY(!anyMessageContains(*window.kit.messages, QStringLiteral("已导出")));
        QCOMPARE(bytesOf(targetPath), before);
    }

    void exportsWhatTheSearchShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offered");          // -1: the dialog was told of no search
        QTest::addColumn<QStringList>("exported"); // titles, in the file's order
        QTest::addColumn<QString>("message");

        // Listed by type, 霸王别姬 (剧情) comes after 英雄 (动作); the file
        // keeps table order.
        QTest::newRow("search shows two") << QStringLiteral("dongzuo") << 2 << QStringList{"卧虎藏龙", "英雄"}
                                          << QStringLiteral("已导出 2 部电影（查找显示的）");
        QTest::newRow("pinyin initials") << QStringLiteral("bwbj") << 1 << QStringList{"霸王别姬"}
                                         << QStringLiteral("已导出 1 部电影（查找显示的）");
        QTest::newRow("search shows none") << QStringLiteral("没有这部") << 0 << QStringList{}
                                           << QStringLiteral("已导出 0 部电影（查找显示的）");
        QTest::newRow("no search: every movie") << QString() << -1 << QStringList{"卧虎藏龙", "霸王别姬", "英雄"}
                                                << QStringLiteral("已导出 3 部电影到");
    }

    void exportsWhatTheSearchShows()
    {
        QFETCH(QString, typed);
        QFETCH(int, offered);
        QFETCH(QStringList, exported);
        QFETCH(QString, message);

        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("卧虎藏龙"), QStringLiteral("2000-07-07")),
                                  Movie(QStringLiteral("剧情"), QStringLiteral("霸王别姬"), QStringLiteral("1993-01-01")),
                                  Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))})
                    .ok());
        EditorWindow window(folder.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        QVERIFY(window.Open());
        // The search text is set before the export so that the window can offer the dialog what
        // the search shows.
        window.form.Search().Field().setText(typed);
        const QString csv = QDir(folder.Path()).filePath(QStringLiteral("out.csv"));
        script->exportChoices.enqueue(ExportChoice{csv, CsvEncoding::Utf8, false});
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导出 CSV…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, message), 20000);
        // Exactly one export dialog was asked, and this records what the window told it about the
        // search.
        QCOMPARE(script->exportShownBySearch.size(), 1u);
        // value_or(-1) turns "no search" into the -1 used in the data rows.
        QCOMPARE(script->exportShownBySearch.front().value_or(-1), offered);

        const QByteArray bytes = bytesOf(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"type\",\"ul\",\"name\""));
        const QString text = QString::fromUtf8(bytes);
        // Each title as the name field, by where the file holds it.
        QMap<qsizetype, QString> byPlace;
        // Each title is searched for between the quotes and commas of a middle field, so that only
        // a whole name field matches; the QMap orders the hits by offset, so values() gives the
        // titles in file order.
        for (const QString& title : {QStringLiteral("卧虎藏龙"), QStringLiteral("霸王别姬"), QStringLiteral("英雄")})
            if (const qsizetype at = text.indexOf(QStringLiteral("\",\"%1\",\"").arg(title)); at >= 0)
                byPlace.insert(at, title);
        const QStringList titles = byPlace.values();
        QCOMPARE(titles, exported);
        // Exporting leaves the search field as it was typed.
        QCOMPARE(window.form.Search().Field().text(), typed);
    }

    void convertsAnAccessCatalogAtStartUp()
    {
        ProgramFolder folder;
        const QByteArray access = bytesOf(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        // The Access fixture is written under the catalog's own file name, so the window finds an
        // Access catalog when it opens.
        QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), access));
        EditorWindow window(folder.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        // Both answers are queued before Open(): the offer to convert and the code-page choice
        // come while the window opens.
        window.kit.messages->QueueAnswer(MsgAnswerOk);
        script->codePages.enqueue(Jet3CodePage::Gb18030);
        QVERIFY(window.Open());
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("已转换 16 部电影")), 20000);
        // One code-page dialog was asked, recorded with false.
        QCOMPARE(script->codePageOffered, std::vector<bool>{false});
        // 17 grid rows: the header and the 16 converted movies.
        QTRY_COMPARE_WITH_TIMEOUT(window.form.MSFlexGrid1().Rows(), 17, 20000);
        // The Access file is kept beside the new catalog, its name extended by ".access", with its
        // bytes unchanged.
        QCOMPARE(bytesOf(folder.CatalogPath() + QStringLiteral(".access")), access);
    }

    // 打开目录… to a folder whose catalog is still an Access file: the same
    // offer as at start-up, and the catalog left behind is not touched.
    void convertsAnAccessCatalogOfAnOpenedFolder()
    {
        ProgramFolder first;
        ProgramFolder second;
        // AddMovies' result is tested through its conversion to bool here, rather than ok() as
        // elsewhere.
        QVERIFY(first.AddMovies({Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"))}));
        const QByteArray firstBytes = bytesOf(first.CatalogPath());
        const QByteArray access = bytesOf(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(second.WriteFile(QStringLiteral("tarvio.mdb"), access));
        EditorWindow window(first.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        QVERIFY(window.Open());
        window.kit.messages->QueueAnswer(MsgAnswerOk);
        script->codePages.enqueue(Jet3CodePage::Gb18030);
        // Opens the second folder as 打开目录… would, with the conversion offer and code page already
        // queued.
        window.form.SetCatalogFolder(second.Path(), false);
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("已转换 16 部电影")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(window.form.MSFlexGrid1().Rows(), 17, 20000);
        QCOMPARE(bytesOf(second.CatalogPath() + QStringLiteral(".access")), access);
        // The folder left behind keeps its catalog byte-for-byte.
        QCOMPARE(bytesOf(first.CatalogPath()), firstBytes);
    }

    // 打开目录… while an import runs into the open catalog: refused until the
    // import is done, so its rows, its undo step and its refresh all belong to
    // the folder it began in.
    void anotherFolderWaitsForTheImport()
    {
        ProgramFolder first;
        ProgramFolder second;
        QVERIFY(first.AddMovies({Existing}).ok());
        QVERIFY(second.AddMovies({Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"))}).ok());
        QVERIFY(first.WriteFile(QStringLiteral("in.csv"), TwoMoviesCsv));
        const QByteArray secondBytes = bytesOf(second.CatalogPath());
        EditorWindow window(first.Path());
        ScriptedTransferDialogs* script = scriptTransfers(window.form);
        QVERIFY(window.Open());
        // The import is left running; no completion message is awaited before trying to change
        // folders.
        startImport(window, *script, QStringLiteral("csv"), QStringLiteral("in.csv"));
        window.kit.folders->QueueFolder(second.Path());
        QAction* openFolder = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("打开目录"));
        QVERIFY(openFolder);
        openFolder->trigger();
        // Checked at once, without polling: the refusal is shown while trigger() runs.
        QVERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("“导入 CSV”还没有结束，请等它结束后再打开目录")));
        // The window still works on the first folder.
        QCOMPARE(window.form.ProgramFolder(), first.Path());
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        // Header, Existing and the two imported movies.
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 4);
        QVERIFY(window.form.History().CanUndo());

        // With the import done, the same menu item now switches folders.
        openFolder->trigger();
        QCOMPARE(window.form.ProgramFolder(), second.Path());
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 2);
        // Switching folders empties the undo history, so the import's step cannot be undone
        // against the second catalog.
        QVERIFY(!window.form.History().CanUndo());
        QCOMPARE(bytesOf(second.CatalogPath()), secondBytes);
    }

    void declinedConversionChangesNothing()
    {
        ProgramFolder folder;
        const QByteArray access = bytesOf(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), access));
        EditorWindow window(folder.Path());
        // Dialogs are installed with nothing queued: a declined offer asks for no code page.
        window.form.SetTransferDialogs(std::make_unique<ScriptedTransferDialogs>());
        window.kit.messages->QueueAnswer(MsgAnswerCancel);
        // Open() still succeeds after the offer is declined.
        QVERIFY(window.Open());
        QVERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("旧的 Access 格式")));
        // The failure that follows names the ways to convert it later.
        QVERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("文件 → 打开目录…")));
        QVERIFY(anyMessageContains(*window.kit.messages,
                                   QStringLiteral("selvaro-catalog import-access %1").arg(folder.CatalogPath())));
        QCOMPARE(bytesOf(folder.CatalogPath()), access);
        // Only the catalog file matches tarvio.mdb*, so no ".access" copy or other file was left
        // behind.
        QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("tarvio.mdb*")}, QDir::Files), QStringList{QStringLiteral("tarvio.mdb")});
    }
};

// QTEST_MAIN builds the application object the widgets need, unlike the QTEST_GUILESS_MAIN of the
// batch tests.
QTEST_MAIN(TransferWindowTest)
#include "tst_transfer_window.moc"
