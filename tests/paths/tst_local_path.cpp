/*
 * Tests how stored Windows-style paths map to paths on this machine, using mount-table files from
 * a fixture folder. Share paths go through the shares listed in the table, local paths pass
 * through with backslashes turned into slashes, and anything else maps to nothing. LocalPathFor
 * and DialogFolderFor return optional strings checked by compareResolved. PathResolver::Resolve
 * also reports which share a path goes through and where it is mounted. The last slot checks that
 * the real system mount table is read whole.
 */
#include "paths/LocalPath.h"

#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;

namespace {

// Where a stored path cannot be opened on this machine.
const QString none;

QString fixture(const char* name)
{
    // The macro is joined to the literal by string-literal concatenation, so it must expand to a
    // string literal.
    return QStringLiteral(SELVARO_MOUNT_FIXTURES "/") + QLatin1String(name);
}

void compareResolved(const std::optional<QString>& actual, const QString& expected)
{
    // Only a null QString means "no path"; an empty but non-null expected value would be compared
    // as a path.
    if (expected.isNull()) {
        QVERIFY2(!actual, qPrintable(QStringLiteral("expected none, got ") + actual.value_or(QString())));
    } else {
        QVERIFY2(actual, "expected a local path, got none");
        QCOMPARE(*actual, expected);
    }
}

} // namespace

class LocalPathTest : public QObject
{
    Q_OBJECT

private slots:
    void storedPath_data();
    void storedPath();
    void place_data();
    void place();
    void dialogFolder_data();
    void dialogFolder();
    void systemMountTableIsReadable();
};

void LocalPathTest::storedPath_data()
{
    QTest::addColumn<QString>("mountTable");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    const QString shares = fixture("shares.txt");
    const QString localOnly = fixture("local-only.txt");
    const QString missing = fixture("no-such-table.txt");

    QTest::newRow("share root file") << shares << R"(\\srv\pic\x.jpg)" << "/mnt/pic/x.jpg";
    // Server and share are compared without case, but the folders and file after them keep their
    // case.
    QTest::newRow("server and share in other case") << shares << R"(\\SRV\Pic\x.jpg)" << "/mnt/pic/x.jpg";
    QTest::newRow("folders and file keep their case") << shares << R"(\\srv\pic\Sub Dir\Y.JPG)" << "/mnt/pic/Sub Dir/Y.JPG";
    QTest::newRow("source with trailing slash, escaped space in mount point")
        << shares << R"(\\media-server\MOVIES\a b.avi)" << "/srv/movie files/a b.avi";
    QTest::newRow("escaped tab in share, escaped backslash in mount point")
        << shares << "\\\\srv\\tab\tshare\\x.jpg" << "/mnt/tab\\share/x.jpg";
    QTest::newRow("chinese share name") << shares << R"(\\srv\公共\图片\海报.jpg)" << "/mnt/公共/图片/海报.jpg";
    // Both \\srv\data and \\srv\data\pictures\2024 are mounted, and the longer match chooses
    // /mnt/pic2024.
    QTest::newRow("deeper mount wins") << shares << R"(\\srv\data\pictures\2024\x.jpg)" << "/mnt/pic2024/x.jpg";
    QTest::newRow("deeper mount's folders in other case")
        << shares << R"(\\srv\DATA\Pictures\2024\x.jpg)" << "/mnt/pic2024/x.jpg";
    QTest::newRow("outside the deeper mount") << shares << R"(\\srv\data\pictures\2023\x.jpg)"
                                              << "/mnt/data/pictures/2023/x.jpg";
    // "20245" is not under "2024", so the share mount at /mnt/data is used instead.
    QTest::newRow("deeper mount matched by whole folders only")
        << shares << R"(\\srv\data\pictures\20245\x.jpg)" << "/mnt/data/pictures/20245/x.jpg";
    // ".." is resolved before a mount is chosen. The path becomes \\srv\data\x.jpg and maps to
    // /mnt/data/x.jpg.
    QTest::newRow("dot-dot out of the deeper mount stays in the share")
        << shares << R"(\\srv\data\pictures\2024\..\..\x.jpg)" << "/mnt/data/x.jpg";
    QTest::newRow("first of two equal mounts") << shares << R"(\\srv\pic\x.jpg)" << "/mnt/pic/x.jpg";
    QTest::newRow("share mounted on the root") << shares << R"(\\srv\whole\x.jpg)" << "/x.jpg";
    QTest::newRow("share itself") << shares << R"(\\srv\pic)" << "/mnt/pic";
    QTest::newRow("share with trailing separator") << shares << R"(\\srv\pic\)" << "/mnt/pic";
    QTest::newRow("dot and doubled separators") << shares << R"(\\srv\pic\.\a\\x.jpg)" << "/mnt/pic/a/x.jpg";
    QTest::newRow("forward slashes in the rest") << shares << R"(\\srv\pic/a/x.jpg)" << "/mnt/pic/a/x.jpg";
    QTest::newRow("dot-dot inside the share") << shares << R"(\\srv\pic\a\..\x.jpg)" << "/mnt/pic/x.jpg";

    // Climbing above the share gives no path, even when the result would land in another mounted
    // share.
    QTest::newRow("dot-dot above the share") << shares << R"(\\srv\pic\..\secret.txt)" << none;
    QTest::newRow("dot-dot above the share after a folder") << shares << R"(\\srv\pic\a\..\..\etc\passwd)" << none;
    QTest::newRow("dot-dot above the share through another share")
        << shares << R"(\\srv\pic\..\data\x.jpg)" << none;
    // A NUL character anywhere in the stored path gives no path.
    QTest::newRow("nul inside a name") << shares << QStringLiteral("\\\\srv\\pic\\..") + QChar(0) + "\\x" << none;
    QTest::newRow("unmounted server") << shares << R"(\\other\pic\x.jpg)" << none;
    QTest::newRow("unmounted share") << shares << R"(\\srv\video\x.avi)" << none;
    QTest::newRow("share name is a whole name") << shares << R"(\\srv\pictures\x.jpg)" << none;
    QTest::newRow("server name is a whole name") << shares << R"(\\srv2\pic\x.jpg)" << none;
    QTest::newRow("mounted, but not a windows share") << shares << R"(\\srv\backup\x.jpg)" << none;
    QTest::newRow("server without share") << shares << R"(\\srv)" << none;
    // An empty server or share component is refused rather than skipped.
    QTest::newRow("empty server") << shares << R"(\\\srv\pic\x.jpg)" << none;
    QTest::newRow("empty share") << shares << R"(\\srv\\pic\x.jpg)" << none;
    QTest::newRow("nothing mounted") << localOnly << R"(\\srv\pic\x.jpg)" << none;
    // Without a readable table no share path resolves, but local paths still do, as the "local
    // path without mounts" row shows.
    QTest::newRow("unreadable mount table") << missing << R"(\\srv\pic\x.jpg)" << none;

    QTest::newRow("local path as it is") << shares << "/srv/pics/x.jpg" << "/srv/pics/x.jpg";
    QTest::newRow("local path without mounts") << missing << "/srv/pics/x.jpg" << "/srv/pics/x.jpg";
    QTest::newRow("local folder joined with a backslash") << shares << R"(/srv/pics\x.jpg)" << "/srv/pics/x.jpg";
    QTest::newRow("local path of backslashes") << shares << R"(/srv\pics\海报\x.jpg)" << "/srv/pics/海报/x.jpg";
    // Backslashes become slashes, and the resulting doubled slash is kept in a local path. In a
    // share path doubled separators are collapsed, as the "dot and doubled separators" row shows.
    QTest::newRow("local folder with trailing slash, then a backslash")
        << shares << R"(/srv/pics/\x.jpg)" << "/srv/pics//x.jpg";
    QTest::newRow("empty") << shares << "" << none;
    QTest::newRow("relative") << shares << R"(pic\x.jpg)" << none;
    QTest::newRow("drive letter") << shares << R"(C:\pic\x.jpg)" << none;
    // A single leading backslash is neither a share path nor an absolute local path.
    QTest::newRow("single leading backslash") << shares << R"(\srv\pic\x.jpg)" << none;
}

void LocalPathTest::storedPath()
{
    QFETCH(QString, mountTable);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    compareResolved(LocalPathFor(stored, mountTable), expected);
}

// The share a path goes through, which the catalog check needs to tell an
// unmounted or dead share from a missing file.
void LocalPathTest::place_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("root");

    using Kind = StoredPathPlace::Kind;
    // share keeps the case as stored, while root is the mount point that path resolves under.
    QTest::newRow("mounted share") << R"(\\SRV\pic\a\x.jpg)" << int(Kind::OnShare) << "/mnt/pic/a/x.jpg" << R"(\\SRV\pic)"
                                   << "/mnt/pic";
    // share is the server plus its first component, but root is the deeper mount point that was
    // actually used.
    QTest::newRow("deeper mount's root") << R"(\\srv\data\pictures\2024\x.jpg)" << int(Kind::OnShare)
                                         << "/mnt/pic2024/x.jpg" << R"(\\srv\data)" << "/mnt/pic2024";
    // An unmounted share is still named, with empty local and root, so it can be told apart from
    // an unusable path.
    QTest::newRow("unmounted share") << R"(\\srv\video\x.avi)" << int(Kind::ShareNotMounted) << "" << R"(\\srv\video)" << "";
    QTest::newRow("local path") << R"(/srv/pics\x.jpg)" << int(Kind::Local) << "/srv/pics/x.jpg" << "" << "";
    QTest::newRow("drive letter") << R"(C:\pic\x.jpg)" << int(Kind::Unusable) << "" << "" << "";
    QTest::newRow("dot-dot above the share") << R"(\\srv\pic\..\x.jpg)" << int(Kind::Unusable) << "" << "" << "";
    QTest::newRow("empty") << "" << int(Kind::Unusable) << "" << "" << "";
}

void LocalPathTest::place()
{
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(QString, local);
    QFETCH(QString, share);
    QFETCH(QString, root);
    // The resolver reads the table given by path.
    const StoredPathPlace place = PathResolver(fixture("shares.txt")).Resolve(stored);
    QCOMPARE(int(place.kind), kind);
    QCOMPARE(place.local, local);
    QCOMPARE(place.share, share);
    QCOMPARE(place.root, root);
}

void LocalPathTest::dialogFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mounted share") << R"(\\srv\pic)" << "/mnt/pic";
    // A folder inside the deeper mount maps through it, just as a file path does.
    QTest::newRow("folder inside a deeper mount") << R"(\\srv\data\pictures\2024\jan)" << "/mnt/pic2024/jan";
    QTest::newRow("unmounted share") << R"(\\srv\video)" << none;
    QTest::newRow("local folder") << "/srv/pics" << "/srv/pics";
    QTest::newRow("local folder of backslashes") << R"(/srv\pics)" << "/srv/pics";
    QTest::newRow("empty") << "" << none;
    QTest::newRow("drive letter") << R"(D:\movies)" << none;
}

void LocalPathTest::dialogFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    compareResolved(DialogFolderFor(folder, fixture("shares.txt")), expected);
}

// The kernel's table reports no size; it must still be read to its end.
void LocalPathTest::systemMountTableIsReadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile copy(dir.filePath("mounts"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QFile system(QString::fromLatin1(SystemMountTable));
    QVERIFY(system.open(QIODevice::ReadOnly));
    // readAll reads until the end of the data rather than trusting a size.
    const QByteArray table = system.readAll();
    QVERIFY(!table.isEmpty());
    copy.write(table);
    // This appended share exists only in the copy.
    copy.write("//selvaro-test/share /mnt/selvaro-test cifs rw 0 0\n");
    copy.close();

    compareResolved(LocalPathFor(R"(\\selvaro-test\share\x.jpg)", copy.fileName()), "/mnt/selvaro-test/x.jpg");
    // Without a table argument the system's own table is used, which does not list the appended
    // share.
    compareResolved(LocalPathFor(R"(\\selvaro-test\share\x.jpg)"), none);
}

QTEST_GUILESS_MAIN(LocalPathTest)
#include "tst_local_path.moc"
