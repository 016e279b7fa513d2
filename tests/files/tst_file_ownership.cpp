// The file stays the same file for everyone else after a durable write: its
// owner, group, mode and every hard link, and a symbolic link stays a link.
// Owners other than the writer need root to set up; those cases skip
// elsewhere.
#include "tests/support/ActAsOrdinaryUser.h"
#include "files/DurableFile.h"
#include "tests/files/FileFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

class FileOwnershipTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsOwnerGroupModeAndLinks_data();
    void keepsOwnerGroupModeAndLinks();
    void symbolicLinkStaysALink_data();
    void symbolicLinkStaysALink();
};

namespace {

constexpr uid_t ServerUser = 4321;   // the media server's user
constexpr gid_t SharedGroup = 65534; // a group the ordinary user is in ("nogroup")
constexpr gid_t ServerGroup = 4321;

enum class Writer { Root, Ordinary };

const QByteArray OldBytes = Pattern(2000, 'a');
const QByteArray NewBytes = Pattern(9000, 'N');

} // namespace

void FileOwnershipTest::keepsOwnerGroupModeAndLinks_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<bool>("inPlace"); // the same inode afterwards

    // Root may hand a new file to anyone: replaced atomically.
    QTest::newRow("root writes the server's 0660 file") << Writer::Root << uint(ServerUser) << uint(ServerGroup)
                                                        << 0660u << false << 0755u << false;
    QTest::newRow("root writes a 0640 file with a second link")
        << Writer::Root << uint(ServerUser) << uint(ServerGroup) << 0640u << true << 0755u << true;
    // The operator may write the server's file through the shared group,
    // but not give a new file to the server: rewritten in place.
    QTest::newRow("operator writes the server's 0660 file") << Writer::Ordinary << uint(ServerUser)
                                                            << uint(SharedGroup) << 0660u << false << 0777u << true;
    QTest::newRow("operator writes it in a folder closed to him")
        << Writer::Ordinary << uint(ServerUser) << uint(SharedGroup) << 0664u << false << 0755u << true;
    QTest::newRow("operator writes his own 0604 file") << Writer::Ordinary << uint(65534) << uint(SharedGroup)
                                                       << 0604u << false << 0777u << false;
    QTest::newRow("operator writes his own file with a second link")
        << Writer::Ordinary << uint(65534) << uint(SharedGroup) << 0644u << true << 0777u << true;
}

void FileOwnershipTest::keepsOwnerGroupModeAndLinks()
{
    QFETCH(Writer, writer);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    QFETCH(bool, hardLink);
    QFETCH(uint, folderMode);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("files of other users need root to set up");

    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath("server");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/mediaserver.ini";
    const QString link = folder + "/second-name";
    QVERIFY(WriteBytes(path, OldBytes));
    QVERIFY(::chown(QFile::encodeName(path).constData(), owner, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderMode) == 0);
    // Where the copy of the old bytes goes when the folder is closed.
    QTemporaryDir data;
    QVERIFY(::chmod(QFile::encodeName(data.path()).constData(), 0777) == 0);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const ino_t inode = StatOf(path).st_ino;

    Status written = Succeeded();
    {
        std::optional<ActAsOrdinaryUser> ordinary;
        if (writer == Writer::Ordinary) {
            ordinary.emplace();
            QVERIFY(ordinary->ok());
        }
        written = WriteFileDurably(path, NewBytes);
    }
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));

    const struct stat after = StatOf(path);
    QCOMPARE(uint(after.st_uid), owner);
    QCOMPARE(uint(after.st_gid), group);
    QCOMPARE(uint(after.st_mode & 07777), mode);
    QCOMPARE(after.st_ino == inode, inPlace);
    QCOMPARE(ReadBytes(path), NewBytes);
    if (hardLink) {
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(ReadBytes(link), NewBytes);
    }
    // No scratch file and no copy of the old bytes left anywhere.
    const QStringList names = hardLink ? QStringList{"mediaserver.ini", "second-name"} : QStringList{"mediaserver.ini"};
    QCOMPARE(Entries(folder), names);
    QVERIFY(Entries(data.path() + "/selvaro").isEmpty());
}

void FileOwnershipTest::symbolicLinkStaysALink_data()
{
    QTest::addColumn<QString>("linkText"); // what the link says; "@" stands for the other folder
    QTest::addColumn<QString>("target");   // where the bytes land, relative to the other folder
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative link in the same folder") << "real.ini" << "../links/real.ini" << true;
    QTest::newRow("absolute link to another folder") << "@/real.ini" << "real.ini" << true;
    QTest::newRow("relative link to another folder") << "../other/real.ini" << "real.ini" << true;
    QTest::newRow("chain of two links") << "chain.ini" << "real.ini" << true;
    QTest::newRow("link to a file not there yet") << "@/later.ini" << "later.ini" << false;
}

void FileOwnershipTest::symbolicLinkStaysALink()
{
    QFETCH(QString, linkText);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);

    QTemporaryDir top;
    const QString links = top.filePath("links");
    const QString other = top.filePath("other");
    QVERIFY(QDir().mkdir(links) && QDir().mkdir(other));
    const QString targetPath = QDir::cleanPath(other + "/" + target);
    if (targetExists)
        QVERIFY(WriteBytes(targetPath, OldBytes));
    if (linkText == "chain.ini")
        QVERIFY(QFile::link(other + "/real.ini", links + "/chain.ini"));
    linkText.replace("@", other);
    const QString path = links + "/mediaserver.ini";
    QVERIFY(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(path).constData()) == 0);

    const Status written = WriteFileDurably(path, NewBytes);
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));
    QVERIFY(S_ISLNK(StatOf(path).st_mode));
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    QCOMPARE(QFile::decodeName(QByteArray(text, int(length))), linkText);
    QCOMPARE(ReadBytes(targetPath), NewBytes);
    QVERIFY(S_ISREG(StatOf(targetPath).st_mode));
}

QTEST_GUILESS_MAIN(FileOwnershipTest)
#include "tst_file_ownership.moc"
