// A catalog on a network file system (SMB/CIFS, NFS): found through the mount
// table, whatever links lead there, and kept on SQLite's rollback journal.
// The mount table is a fake one over real folders.
#include "tests/support/ActAsOrdinaryUser.h"
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/catalog/TestMovies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::test;
using namespace std::chrono_literals;

namespace {

// The kernel's escape for a space in a mount table.
QByteArray mountField(const QString& path)
{
    // Only spaces are escaped, which is all the folder names below need; "net share" becomes
    // net\040share.
    return QFile::encodeName(path).replace(' ', "\\040");
}

// Bytes 18 and 19 of an SQLite file: 1 1 for the rollback journal, 2 2 for WAL.
QByteArray journalBytes(const QString& filePath)
{
    // The bytes are read straight from the file, without opening it through SQLite.
    return fileBytes(filePath).mid(18, 2);
}

// The expected values of those two bytes.
const QByteArray RollbackJournal("\x01\x01", 2);
const QByteArray Wal("\x02\x02", 2);

} // namespace

// Each test works under a fresh scratch root with a fake mount table inside it. OpenCatalog is
// given that table's path, so mount lookups see only these entries.
class NetworkCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void networkMountIsFound_data();
    void networkMountIsFound();
    void walCatalogOnNetworkIsSwitchedBack_data();
    void walCatalogOnNetworkIsSwitchedBack();
    void walCatalogInUseIsRefusedUnchanged();
    void writeProtectedWalCatalogIsRefusedUnchanged();

private:
    // A folder below the scratch root, made with its parents.
    QString folder(const QString& relative) const;
    // A WAL catalog with two movies in `relative`; its file path.
    QString walCatalog(const QString& relative) const;

    // Replaced in each init, so every test gets a new root, and the previous one is removed
    // together with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_root;
    // Path of the fake mount table written by init.
    QString m_mountTable;
};

QString NetworkCatalogTest::folder(const QString& relative) const
{
    // Creates the folder and any missing parents.
    const QString path = QDir(m_root->path()).filePath(relative);
    QDir().mkpath(path);
    return path;
}

QString NetworkCatalogTest::walCatalog(const QString& relative) const
{
    const QString path = QDir(folder(relative)).filePath(QStringLiteral("tarvio.mdb"));
    RawCatalog raw(path);
    // WAL is switched on before any table exists, so the file's header says WAL from its first
    // write.
    raw.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    raw.exec(QString::fromUtf8(MovTable));
    // Two rows, so later checks can tell the old rows from one the store appends.
    raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a.rmvb', '甲', '张三', 'a.jpg', '2004-05-06', '一'),"
                            " ('喜剧', 'b.rmvb', '乙', '李四', 'b.jpg', '2005-06-07', '二')"));
    return path;
}

void NetworkCatalogTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // A new root for each test, because tests leave folders and permissions that the next one must
    // not see.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // Mount points are listed with every link resolved, as the kernel lists them.
    const QString root = QFileInfo(m_root->path()).canonicalFilePath();
    // The table lives inside the root, so it is removed with it.
    m_mountTable = QDir(root).filePath(QStringLiteral("mounts"));
    QFile table(m_mountTable);
    QVERIFY(table.open(QIODevice::WriteOnly));
    // The entries are the root file system, four network mounts of different types, a local disk
    // mounted inside the nfs4 share, and remounted listed twice, first as nfs4 and then as tmpfs
    // on top. One network entry has a space and Chinese text in its fields.
    const QByteArray mounts = "/dev/vda1 / ext4 rw,relatime 0 0\n"
                              "srv:/export/media " + mountField(root + "/nfs") + " nfs4 rw,vers=4.2 0 0\n"
                              "//nas/公共 " + mountField(root + "/net share") + " cifs rw,vers=3.1.1 0 0\n"
                              "//nas/old " + mountField(root + "/smb3") + " smb3 rw 0 0\n"
                              "srv:/export/v3 " + mountField(root + "/nfs3") + " nfs rw,vers=3 0 0\n"
                              "/dev/vdb1 " + mountField(root + "/nfs/local") + " ext4 rw 0 0\n"
                              "srv:/export/gone " + mountField(root + "/remounted") + " nfs4 rw 0 0\n"
                              "tmpfs " + mountField(root + "/remounted") + " tmpfs rw 0 0\n";
    // A short write would leave a truncated table.
    QVERIFY(table.write(mounts) == mounts.size());
}

void NetworkCatalogTest::networkMountIsFound_data()
{
    QTest::addColumn<QString>("catalogFolder");
    QTest::addColumn<QString>("linkedFile"); // where tarvio.mdb really is, when it is a link
    QTest::addColumn<QString>("type");       // the network mount's type; empty: local
    QTest::addColumn<QString>("source");

    // root/nfs/movies lies below the nfs4 mount point.
    QTest::newRow("nfs4") << "nfs/movies" << QString() << "nfs4" << "srv:/export/media";
    // The folder is exactly a mount point.
    QTest::newRow("nfs3 mount point itself") << "nfs3" << QString() << "nfs" << "srv:/export/v3";
    QTest::newRow("cifs, escaped space") << "net share/目录" << QString() << "cifs" << "//nas/公共";
    QTest::newRow("smb3") << "smb3/a/b" << QString() << "smb3" << "//nas/old";
    // disk falls only under /, which is ext4.
    QTest::newRow("local disk") << "disk" << QString() << QString() << QString();
    // The local mount at nfs/local is deeper than the nfs4 one, so it decides.
    QTest::newRow("local disk mounted inside the share") << "nfs/local/movies" << QString() << QString() << QString();
    // nfs-copy starts with the same letters as nfs but is not inside it, so a match must end at a
    // path separator.
    QTest::newRow("same name start, another folder") << "nfs-copy" << QString() << QString() << QString();
    // Of two entries at one mount point, the later line, tmpfs, is the mount in effect.
    QTest::newRow("local mount hides the share") << "remounted" << QString() << QString() << QString();
    // The folder is local, but its tarvio.mdb links into the share, and the file's real place
    // decides.
    QTest::newRow("local folder, catalog linked onto the share")
        << "disk" << "nfs/real/tarvio.mdb" << "nfs4" << "srv:/export/media";
    // The reverse case: the folder is on the share, and the linked file is on local disk.
    QTest::newRow("catalog on the share linked to a local file")
        << "net share/x" << "disk/real.mdb" << QString() << QString();
}

void NetworkCatalogTest::networkMountIsFound()
{
    QFETCH(QString, catalogFolder);
    QFETCH(QString, linkedFile);
    QFETCH(QString, type);
    QFETCH(QString, source);

    const QString path = folder(catalogFolder);
    if (!linkedFile.isEmpty()) {
        // OpenCatalog on the target's folder makes a real catalog there named tarvio.mdb. It is
        // renamed when the target has another name, then linked at the catalog's path.
        const QString target = QDir(m_root->path()).filePath(linkedFile);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(OpenCatalog(QFileInfo(target).path(), 5000ms, m_mountTable).ok());
        if (QFileInfo(target).fileName() != QLatin1String("tarvio.mdb"))
            QVERIFY(QFile::rename(QFileInfo(target).dir().filePath(QStringLiteral("tarvio.mdb")), target));
        QVERIFY(QFile::link(target, QDir(path).filePath(QStringLiteral("tarvio.mdb"))));
    }

    const auto opened = OpenCatalog(path, 5000ms, m_mountTable);
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
    // networkMount is empty for a local file, so type and source then compare as empty strings.
    const std::optional<MountEntry> mount = opened.value().networkMount();
    QCOMPARE(mount ? mount->type : QString(), type);
    QCOMPARE(mount ? mount->source : QString(), source);
    // A new file was never WAL, so nothing was switched off.
    QVERIFY(!opened.value().walSwitchedOff());
    // A catalog made on a share is made with the rollback journal.
    QCOMPARE(journalBytes(opened.value().filePath()), RollbackJournal);
}

void NetworkCatalogTest::walCatalogOnNetworkIsSwitchedBack_data()
{
    QTest::addColumn<QString>("catalogFolder");
    QTest::addColumn<bool>("switched");

    QTest::newRow("nfs4") << "nfs/movies" << true;
    QTest::newRow("cifs") << "net share/目录" << true;
    // Someone else's choice on a local disk, where WAL works: left alone.
    QTest::newRow("local disk") << "disk" << false;
}

void NetworkCatalogTest::walCatalogOnNetworkIsSwitchedBack()
{
    QFETCH(QString, catalogFolder);
    QFETCH(bool, switched);

    // A WAL catalog with two rows.
    const QString path = walCatalog(catalogFolder);
    const QList<QStringList> before = readRows(path, QString::fromUtf8(WholeTable));
    QCOMPARE(before.size(), 2);
    {
        // The connection lives in this block and closes before the header bytes and rows are read
        // again.
        auto opened = OpenCatalog(QFileInfo(path).path(), 5000ms, m_mountTable);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
        QCOMPARE(opened.value().walSwitchedOff(), switched);
        // Writes go through the journal the file now has.
        QCOMPARE(AppendMovie(opened.value(), movie(QStringLiteral("剧情"), QStringLiteral("丙"))).value(),
                 WriteOutcome::Done);
        // A -wal file exists beside the catalog only while it is in WAL mode, so after the switch
        // there is none.
        QCOMPARE(QFileInfo::exists(path + QStringLiteral("-wal")), !switched);
    }
    QCOMPARE(journalBytes(path), switched ? RollbackJournal : Wal);
    const QList<QStringList> after = readRows(path, QString::fromUtf8(WholeTable));
    // The two original rows come through unchanged, and the appended one is third.
    QCOMPARE(after.mid(0, 2), before);
    QCOMPARE(after.size(), 3);
}

void NetworkCatalogTest::walCatalogInUseIsRefusedUnchanged()
{
    const QString path = walCatalog(QStringLiteral("nfs/movies"));
    const QList<QStringList> before = readRows(path, QString::fromUtf8(WholeTable));
    {
        // Another program (the media server) is reading the catalog.
        RawCatalog other(path);
        // BEGIN followed by a read keeps a read transaction open, so the file cannot be switched
        // out of WAL.
        other.exec(QStringLiteral("BEGIN"));
        QCOMPARE(other.single(QStringLiteral("SELECT count(*) FROM mov")), QStringLiteral("2"));

        // The 50 ms wait runs out while the reader holds on.
        const auto opened = OpenCatalog(QFileInfo(path).path(), 50ms, m_mountTable);
        QVERIFY(!opened.ok());
        // The refusal is SQLITE_BUSY, and its description names the file, the mount's source and
        // type, and WAL.
        QCOMPARE(opened.failure().number, SQLITE_BUSY);
        const QString& description = opened.failure().description;
        QVERIFY2(description.contains(path) && description.contains(QStringLiteral("srv:/export/media"))
                     && description.contains(QStringLiteral("nfs4")) && description.contains(QStringLiteral("WAL")),
                 qPrintable(description));
        // The reader ends before its RawCatalog closes.
        other.exec(QStringLiteral("COMMIT"));
    }
    // The refused open left the file in WAL with the same two rows.
    QCOMPARE(journalBytes(path), Wal);
    QCOMPARE(readRows(path, QString::fromUtf8(WholeTable)), before);
}

void NetworkCatalogTest::writeProtectedWalCatalogIsRefusedUnchanged()
{
    const QString path = walCatalog(QStringLiteral("nfs/movies"));
    // Others may read and enter the root but not write to it.
    QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
    // The nfs folder and the catalog's folder are writable by others, so the folders are not what
    // stops a write.
    for (const QString& folderPath : {QDir(m_root->path()).filePath(QStringLiteral("nfs")), QFileInfo(path).path()})
        QVERIFY(QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    // The file itself is read-only for everyone, so switching back from WAL cannot write its
    // header.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    const QByteArray bytes = fileBytes(path);

    // Acts as a user other than the owner for the rest of the test; if that is not possible, the
    // test is skipped.
    ActAsOrdinaryUser ordinary;
    if (!ordinary.ok())
        QSKIP("runs as root without a way to act as another user");
    const auto opened = OpenCatalog(QFileInfo(path).path(), 50ms, m_mountTable);
    QVERIFY(!opened.ok());
    // The failure names WAL, the mode the file could not leave.
    QVERIFY2(opened.failure().description.contains(QStringLiteral("WAL")), qPrintable(opened.failure().description));
    // Refused without a byte changed.
    QCOMPARE(fileBytes(path), bytes);
}

QTEST_GUILESS_MAIN(NetworkCatalogTest)
#include "tst_network_catalog.moc"
