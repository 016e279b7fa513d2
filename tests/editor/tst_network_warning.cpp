// A catalog folder on a network file system: the window says so once, over
// the list it loaded, and names the mount; a WAL catalog there is switched
// back to the rollback journal, or refused when it cannot be. The mount table
// is a fake one over the test's real folders.
#include "editor/CommandMessages.h"
#include "tests/editor/EditorFixture.h"
#include "tests/catalog/RawCatalog.h"
#include "toolkit/TextBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::RawCatalog;

namespace {

// A mount table listing `folder` as mounted from `source` as `type`, below
// a local root.
bool writeMountTable(const QString& tableFile, const QString& folder, const QString& source, const QString& type)
{
    // Opening with WriteOnly truncates any table left from an earlier write, so the file holds
    // exactly the two lines below.
    QFile table(tableFile);
    // The lines follow the /proc/mounts layout (source, mount point, type, options, two numbers),
    // with a local ext4 root first so the folder's own entry is not the only one; the mount point
    // is the folder's canonical path so it matches even when the temporary folder lies behind a
    // symlink, and spaces are escaped as \040 as that format requires.
    const QByteArray text = "/dev/vda1 / ext4 rw,relatime 0 0\n" + source.toUtf8() + ' '
        + QFile::encodeName(QFileInfo(folder).canonicalFilePath()).replace(' ', "\\040") + ' ' + type.toUtf8()
        + " rw,relatime 0 0\n";
    // False when the file cannot be opened or the write comes up short, so a half-written table
    // fails the test instead of being read.
    return table.open(QIODevice::WriteOnly) && table.write(text) == text.size();
}

} // namespace

class NetworkWarningTest : public QObject
{
    Q_OBJECT

private slots:
    // Network types from both the SMB and the NFS families, plus a local disk that must give no
    // message; the first source holds non-ASCII characters to check the mount is named unchanged.
    void warnsOnceNamingTheMount_data();
    void warnsOnceNamingTheMount();
    void walCatalogIsSwitchedBackAndTold();
    void walCatalogInUseIsRefused();
};

void NetworkWarningTest::warnsOnceNamingTheMount_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("warned");

    QTest::newRow("cifs") << "//nas/媒体" << "cifs" << true;
    QTest::newRow("smb3") << "//nas/media" << "smb3" << true;
    QTest::newRow("nfs4") << "srv:/export/media" << "nfs4" << true;
    QTest::newRow("nfs") << "srv:/export/media" << "nfs" << true;
    QTest::newRow("local disk") << "/dev/vdb1" << "ext4" << false;
}

void NetworkWarningTest::warnsOnceNamingTheMount()
{
    QFETCH(QString, source);
    QFETCH(QString, type);
    QFETCH(bool, warned);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("剧情"), QStringLiteral("甲"), QStringLiteral("2004-05-06")),
                              Movie(QStringLiteral("喜剧"), QStringLiteral("乙"), QStringLiteral("2005-06-07"))}));
    QTemporaryDir scratch;
    const QString table = QDir(scratch.path()).filePath(QStringLiteral("mounts"));
    QVERIFY(writeMountTable(table, folder.Path(), source, type));

    EditorWindow window(folder.Path());
    // The table is set before Open, which is when the single warning is expected.
    window.form.SetMountTable(table);
    QVERIFY(window.Open());
    // The warning does not stop loading: both movies are listed under it.
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 2);

    const QStringList shown = MessageTexts(*window.kit.messages);
    QCOMPARE(shown.size(), warned ? 1 : 0);
    if (warned) {
        const QString& text = shown.first();
        for (const QString& part : {QStringLiteral("警告"), QStringLiteral("错误号：15"), QStringLiteral("描述："),
                                    folder.CatalogPath(), source, type,
                                    QFileInfo(folder.Path()).canonicalFilePath(), QStringLiteral("不使用 WAL")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        // Only a WAL catalog that was switched back is told so; this catalog was never WAL, so no
        // switch is claimed.
        QVERIFY(!text.contains(QStringLiteral("改回")));
    }

    // A refresh, and a save with its refresh, say nothing more.
    QTest::mouseClick(&window.form.Command4(), Qt::LeftButton);
    // The answer is queued before the save, whose confirmation would otherwise wait for the
    // operator.
    window.kit.messages->QueueAnswer(MsgAnswerOk);
    QVERIFY(ClickMovie(window.form, QStringLiteral("甲")));
    window.form.Text2(2).SetText(QStringLiteral("新演员"));
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    const QStringList after = MessageTexts(*window.kit.messages);
    // Earlier messages stay first and unchanged, and the save adds only its own message, so
    // neither the refresh nor the save repeats the warning.
    QCOMPARE(after.mid(0, shown.size()), shown);
    QCOMPARE(after.mid(shown.size()), QStringList{ChangedMessage()});
}

void NetworkWarningTest::walCatalogIsSwitchedBackAndTold()
{
    ProgramFolder folder;
    {
        // The raw connection closes at the end of this block, so nothing else holds the catalog
        // open when the window switches its journal mode.
        RawCatalog raw(folder.CatalogPath());
        raw.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        raw.exec(QString::fromUtf8(test::MovTable));
        raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a', '甲', 'b', 'c', '2004-05-06', 'd')"));
    }
    QTemporaryDir scratch;
    const QString table = QDir(scratch.path()).filePath(QStringLiteral("mounts"));
    QVERIFY(writeMountTable(table, folder.Path(), QStringLiteral("//nas/media"), QStringLiteral("cifs")));

    EditorWindow window(folder.Path());
    window.form.SetMountTable(table);
    QVERIFY(window.Open());
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 1);
    const QStringList shown = MessageTexts(*window.kit.messages);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("已改回回滚日志")), qPrintable(shown.first()));
    // In the SQLite file header, bytes 18 and 19 are the write and read versions: 1 for the
    // rollback journal, 2 for WAL.
    QCOMPARE(test::fileBytes(folder.CatalogPath()).mid(18, 2), QByteArray("\x01\x01", 2));
}

void NetworkWarningTest::walCatalogInUseIsRefused()
{
    ProgramFolder folder;
    RawCatalog other(folder.CatalogPath());
    other.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    other.exec(QString::fromUtf8(test::MovTable));
    other.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a', '甲', 'b', 'c', '2004-05-06', 'd')"));
    // Another program holds the catalog open, reading.
    other.exec(QStringLiteral("BEGIN"));
    // The read inside BEGIN starts a read transaction, so this connection keeps holding the
    // catalog while the window tries to switch it.
    QCOMPARE(other.single(QStringLiteral("SELECT count(*) FROM mov")), QStringLiteral("1"));
    QTemporaryDir scratch;
    const QString table = QDir(scratch.path()).filePath(QStringLiteral("mounts"));
    QVERIFY(writeMountTable(table, folder.Path(), QStringLiteral("srv:/export/media"), QStringLiteral("nfs4")));

    EditorWindow window(folder.Path());
    window.form.SetMountTable(table);
    // A short busy timeout makes the refused switch end quickly instead of waiting on the other
    // connection.
    window.form.SetCatalogBusyTimeout(std::chrono::milliseconds(50));
    // Open still succeeds after a refusal; the refusal shows as the one message and the empty
    // list.
    QVERIFY(window.Open());
    const QStringList shown = MessageTexts(*window.kit.messages);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("错误号：5\n")) && shown.first().contains(QStringLiteral("WAL"))
                 && shown.first().contains(QStringLiteral("srv:/export/media")),
             qPrintable(shown.first()));
    QCOMPARE(GridRows(window.form.MSFlexGrid1()).size(), 0);
    // With the other reader gone, the header still reads 2 and 2: the refused catalog was left in
    // WAL mode.
    other.exec(QStringLiteral("COMMIT"));
    QCOMPARE(test::fileBytes(folder.CatalogPath()).mid(18, 2), QByteArray("\x02\x02", 2));
}

QTEST_MAIN(NetworkWarningTest)
#include "tst_network_warning.moc"
