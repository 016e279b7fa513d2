// The settings file through failing disks, other owners, links and special
// files: a write that did not reach the disk fails and leaves the file byte
// for byte; a write that did leaves the file the media server's.
#include "settings/Settings.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/SizeLimitedChild.h"
#include "tests/support/TmpfsMount.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

class SettingsDurabilityTest : public QObject
{
    Q_OBJECT

private slots:
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fullFileSystem_data();
    void fullFileSystem();
    void staysTheServersFile_data();
    void staysTheServersFile();
    void specialFileRefusedAtOnce_data();
    void specialFileRefusedAtOnce();
};

namespace {

const QString Section = QString::fromUtf8("设置");
const QString NewFolder = QString::fromUtf8("\\\\服务器\\新的图片文件夹");

// A settings file of about `size` bytes: the section and its two keys, then
// the media server's other sections, all of which must survive.
QByteArray serverFile(qsizetype size)
{
    QByteArray file = Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=\\\\srv\\pic\r\nmovesnetpath=\\\\srv\\mov\r\n");
    for (int section = 0; file.size() < size; ++section) {
        file += "[server" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 8 && file.size() < size; ++key)
            file += "key" + QByteArray::number(key) + "=value " + QByteArray::number(section * 8 + key) + "\r\n";
    }
    return file;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct stat statOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

void addSizes()
{
    QTest::addColumn<qsizetype>("size");
    // Below the page and the 16 KB buffer whose flush failure got lost, and
    // above both.
    QTest::newRow("small file") << qsizetype(3000);
    QTest::newRow("large file") << qsizetype(20000);
}

} // namespace

void SettingsDurabilityTest::fileSizeLimit_data()
{
    addSizes();
}

void SettingsDurabilityTest::fileSizeLimit()
{
    QFETCH(qsizetype, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(SettingsFileName);
    const QByteArray before = serverFile(size);
    QVERIFY(WriteBytes(path, before));

    // The new file would be a few bytes longer than the limit allows.
    const ChildOutcome outcome =
        RunWithFileSizeLimit(before.size(), {QStringLiteral("setting"), path, PictureFolderKey, NewFolder});
    QVERIFY2(outcome.exitedNormally, "the writer was ended by SIGXFSZ");
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.number, EFBIG);
    QVERIFY2(outcome.description.contains(path), qPrintable(outcome.description));
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(entriesOf(folder.path()), QStringList{SettingsFileName});
}

void SettingsDurabilityTest::fullFileSystem_data()
{
    addSizes();
}

void SettingsDurabilityTest::fullFileSystem()
{
    QFETCH(qsizetype, size);
    TmpfsMount disk(128 * 1024);
    if (!disk.ok())
        QSKIP("mounting a tmpfs needs root");
    const QString path = disk.filePath(SettingsFileName);
    const QByteArray before = serverFile(size);
    QVERIFY(WriteBytes(path, before));
    QVERIFY(disk.Fill("filler"));

    // Both settings, as a save writes them: each fails, neither empties
    // the file.
    for (const char* key : {PictureFolderKey, MovieFolderKey}) {
        const Status written = WriteSetting(path, Section, key, NewFolder);
        QVERIFY(!written.ok());
        QCOMPARE(written.failure().number, ENOSPC);
        QVERIFY2(written.failure().description.contains(path), qPrintable(written.failure().description));
        QCOMPARE(ReadBytes(path), before);
    }
    QCOMPARE(entriesOf(disk.path()), (QStringList{"filler", SettingsFileName}));
}

void SettingsDurabilityTest::staysTheServersFile_data()
{
    QTest::addColumn<bool>("asOperator"); // else as root
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("link"); // "hard", "symbolic" or none

    // The media server's user, and a group it shares with the operator
    // (the ordinary user the tests act as is in group 65534).
    const uint server = 4321;
    const uint shared = 65534;
    QTest::newRow("root saves the server's 0660 file") << false << server << server << 0660u << QString();
    QTest::newRow("operator saves it through the shared group") << true << server << shared << 0660u << QString();
    QTest::newRow("second hard link") << false << server << shared << 0640u << QStringLiteral("hard");
    QTest::newRow("operator, second hard link") << true << server << shared << 0660u << QStringLiteral("hard");
    QTest::newRow("symbolic link to the server's file") << true << server << shared << 0660u << QStringLiteral("symbolic");
}

void SettingsDurabilityTest::staysTheServersFile()
{
    QFETCH(bool, asOperator);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    QFETCH(QString, link);
    if (::geteuid() != 0)
        QSKIP("files of other users need root to set up");

    QTemporaryDir folder;
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0777) == 0);
    const QString real = folder.filePath("server.ini");
    const QString path = folder.filePath(SettingsFileName);
    const QString other = folder.filePath("second.ini");
    const QString file = link == "symbolic" ? real : path;
    const QByteArray before = serverFile(3000);
    QVERIFY(WriteBytes(file, before));
    QVERIFY(::chown(QFile::encodeName(file).constData(), owner, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode) == 0);
    if (link == "hard")
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    if (link == "symbolic")
        QVERIFY(::symlink("server.ini", QFile::encodeName(path).constData()) == 0);
    const QStringList entries = entriesOf(folder.path());

    Status written = Succeeded();
    {
        std::optional<ActAsOrdinaryUser> operatorUser;
        if (asOperator) {
            operatorUser.emplace();
            QVERIFY(operatorUser->ok());
        }
        written = WriteSetting(path, Section, PictureFolderKey, NewFolder);
    }
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));
    QCOMPARE(ReadSetting(path, Section, PictureFolderKey), NewFolder);

    const struct stat after = statOf(file);
    QCOMPARE(uint(after.st_uid), owner);
    QCOMPARE(uint(after.st_gid), group);
    QCOMPARE(uint(after.st_mode & 07777), mode);
    if (link == "hard")
        QCOMPARE(ReadBytes(other), ReadBytes(path));
    if (link == "symbolic")
        QVERIFY(S_ISLNK(statOf(path).st_mode));
    QCOMPARE(entriesOf(folder.path()), entries);
}

void SettingsDurabilityTest::specialFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
}

// Neither a read nor a write may wait for a writer that never comes.
void SettingsDurabilityTest::specialFileRefusedAtOnce()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = folder.filePath(SettingsFileName);
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(kind == "fifo" ? ::mkfifo(name.constData(), 0666) == 0 : ::symlink("/dev/zero", name.constData()) == 0);

    QCOMPARE(ReadSetting(path, Section, PictureFolderKey), QString());
    const Status written = WriteSetting(path, Section, PictureFolderKey, NewFolder);
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().number, EINVAL);
    QVERIFY2(written.failure().description.contains(path), qPrintable(written.failure().description));
    QCOMPARE(entriesOf(folder.path()), QStringList{SettingsFileName});
    QCOMPARE(statOf(path).st_mode & S_IFMT, kind == "fifo" ? mode_t(S_IFIFO) : mode_t(S_IFLNK));
}

QTEST_GUILESS_MAIN(SettingsDurabilityTest)
#include "tst_settings_durability.moc"
