// Writes that must fail: each reports a number and names the file, and the
// file stays byte for byte as it was (or stays missing).

#include "settings/Settings.h"
#include "tests/settings/SettingsFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

class RefusedWriteTest : public QObject
{
    Q_OBJECT

private slots:
    void refusesText_data();
    void refusesText();
    void reportsFileSystemFailure_data();
    void reportsFileSystemFailure();
    void refusesBrokenUtf16();
};

namespace {

const QString Section = QString::fromUtf8("设置");
const QByteArray Existing = Bytes("; server\r\n[" GBK_SHEZHI "]\r\nimagenetpath=old\r\n");

constexpr auto OpenFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr auto ReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;
constexpr auto WritableFolder = OpenFolder | QFile::WriteGroup | QFile::WriteOther;
constexpr auto ReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// The failure carries the number and a description naming the file and,
// when given, the offending text.
void VerifyFailure(const Status& status, int number, const QString& path, const QString& named = {})
{
    QVERIFY(!status.ok());
    QCOMPARE(status.failure().number, number);
    const QString& description = status.failure().description;
    QVERIFY2(description.contains(QDir::toNativeSeparators(path)), qPrintable(description));
    QVERIFY2(description.contains(named), qPrintable(description));
}

} // namespace

void RefusedWriteTest::refusesText_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");

    const QString path = QString::fromUtf8("\\\\服务器\\图片");
    const QString emoji = QString::fromUtf8("😀");
    for (const bool exists : {true, false}) {
        const char* const file = exists ? "existing file" : "missing file";
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", file, what); };
        // Line breaks in the value
        row("LF in value") << exists << Section << "imagenetpath" << path + "\ninjected=1" << EINVAL
                           << "imagenetpath";
        row("CR in value") << exists << Section << "imagenetpath" << path + "\r[evil]" << EINVAL << "imagenetpath";
        row("CRLF ending the value") << exists << Section << "imagenetpath" << path + "\r\n" << EINVAL
                                     << "imagenetpath";
        row("line break as character 128") << exists << Section << "imagenetpath" << QString(127, u'a') + "\n"
                                           << EINVAL << "imagenetpath";
        // Characters code page 936 cannot hold
        row("Latin letter") << exists << Section << "imagenetpath" << QString::fromUtf8("\\\\server\\Straße")
                            << EILSEQ << QString::fromUtf8("“ß”(U+00DF)");
        row("Hangul") << exists << Section << "imagenetpath" << QString::fromUtf8("사진") << EILSEQ
                      << QString::fromUtf8("“사”(U+C0AC)");
        row("character beyond the BMP") << exists << Section << "imagenetpath" << QString::fromUtf8("图片") + emoji
                                        << EILSEQ << QString::fromUtf8("“😀”(U+1F600)");
        row("lone surrogate") << exists << Section << "imagenetpath" << QString(QChar(0xD800)) << EILSEQ << "U+D800";
        row("in the key") << exists << Section << QString::fromUtf8("straße") << "a" << EILSEQ
                          << QString::fromUtf8("“ß”");
        row("in the section") << exists << QString::fromUtf8("설정") << "k" << "a" << EILSEQ
                               << QString::fromUtf8("“설”");
        // Names the file could not give back as written
        row("empty key") << exists << Section << "" << "a" << EINVAL << "";
        row("key holding =") << exists << Section << "a=b" << "c" << EINVAL << "a=b";
        row("key starting a comment") << exists << Section << ";k" << "c" << EINVAL << ";k";
        row("key starting a section") << exists << Section << "[k" << "c" << EINVAL << "[k";
        row("key with line break") << exists << Section << "k\r\n[x]" << "c" << EINVAL << "";
        row("key padded with blanks") << exists << Section << " k" << "c" << EINVAL << " k";
        row("empty section") << exists << "" << "k" << "c" << EINVAL << "";
        row("section holding ]") << exists << "a]b" << "k" << "c" << EINVAL << "a]b";
        row("section with line break") << exists << "a\nb" << "k" << "c" << EINVAL << "";
    }
}

void RefusedWriteTest::refusesText()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, number);
    QFETCH(QString, named);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);
    if (fileExists)
        QVERIFY(WriteBytes(path, Existing));

    VerifyFailure(WriteSetting(path, section, key, value), number, path, named);
    if (fileExists)
        QCOMPARE(ReadBytes(path), Existing);
    else
        QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
             fileExists ? 1 : 0);
}

enum class Obstacle {
    ReadOnlyFolderWithFile,
    ReadOnlyFolderWithoutFile,
    ReadOnlyFile,
    OwnReadOnlyFile,
    UnreadableFile,
    FolderIsAFile,
    FileIsAFolder,
};

void RefusedWriteTest::reportsFileSystemFailure_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<int>("number");

    QTest::newRow("read-only folder, existing file") << Obstacle::ReadOnlyFolderWithFile << EACCES;
    QTest::newRow("read-only folder, missing file") << Obstacle::ReadOnlyFolderWithoutFile << EACCES;
    QTest::newRow("read-only file in a writable folder") << Obstacle::ReadOnlyFile << EACCES;
    // The operator's own file, write-protected: the writable folder would let
    // a new file take its place with the same owner, so only the file's own
    // mode refuses the write.
    QTest::newRow("own read-only file in a writable folder") << Obstacle::OwnReadOnlyFile << EACCES;
    QTest::newRow("unreadable file") << Obstacle::UnreadableFile << EACCES;
    QTest::newRow("program folder is a file") << Obstacle::FolderIsAFile << ENOTDIR;
    QTest::newRow("settings file is a folder") << Obstacle::FileIsAFolder << EISDIR;
}

void RefusedWriteTest::reportsFileSystemFailure()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(int, number);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    QVERIFY(QFile::setPermissions(top.path(), OpenFolder));
    QString folder = top.filePath("program");
    QVERIFY(QDir().mkdir(folder));
    QString path = folder + "/" + SettingsFileName;

    // What the folder should hold afterwards: exactly what it held before.
    QByteArray expected;
    switch (obstacle) {
    case Obstacle::ReadOnlyFolderWithFile:
        QVERIFY(WriteBytes(path, Existing));
        QVERIFY(QFile::setPermissions(folder, ReadOnlyFolder));
        expected = Existing;
        break;
    case Obstacle::ReadOnlyFolderWithoutFile:
        QVERIFY(QFile::setPermissions(folder, ReadOnlyFolder));
        break;
    case Obstacle::ReadOnlyFile:
        QVERIFY(WriteBytes(path, Existing));
        QVERIFY(QFile::setPermissions(path, ReadOnlyFile));
        QVERIFY(QFile::setPermissions(folder, WritableFolder));
        expected = Existing;
        break;
    case Obstacle::OwnReadOnlyFile:
        QVERIFY(WriteBytes(path, Existing));
        if (::chown(QFile::encodeName(path).constData(), ActAsOrdinaryUser::UserId, ActAsOrdinaryUser::UserId) != 0)
            QSKIP("changing a file's owner needs root");
        QVERIFY(QFile::setPermissions(path, ReadOnlyFile));
        QVERIFY(QFile::setPermissions(folder, WritableFolder));
        expected = Existing;
        break;
    case Obstacle::UnreadableFile:
        QVERIFY(WriteBytes(path, Existing));
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(folder, WritableFolder));
        expected = Existing;
        break;
    case Obstacle::FolderIsAFile:
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(WriteBytes(folder, Existing));
        path = folder + "/" + SettingsFileName;
        break;
    case Obstacle::FileIsAFolder:
        QVERIFY(QDir().mkdir(path));
        break;
    }
    const bool fileExpected = !expected.isEmpty();

    Status status = Succeeded();
    {
        ActAsOrdinaryUser ordinary;
        if (!ordinary.ok())
            QSKIP("cannot drop root rights here");
        status = WriteSetting(path, Section, PictureFolderKey, "new");
    }
    VerifyFailure(status, number, path);

    if (obstacle == Obstacle::FolderIsAFile) {
        QCOMPARE(ReadBytes(folder), Existing);
        return;
    }
    QVERIFY(QFile::setPermissions(folder, OpenFolder));
    if (obstacle == Obstacle::FileIsAFolder) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    } else if (fileExpected) {
        QVERIFY(QFile::setPermissions(path, ReadOnlyFile));
        QCOMPARE(ReadBytes(path), expected);
    } else {
        QVERIFY(!QFile::exists(path));
    }
    // No temporary file left behind either.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
             fileExpected || obstacle == Obstacle::FileIsAFolder ? 1 : 0);
}

// A UTF-16 file that is not valid UTF-16 could not be written back as it
// was: it stays untouched.
void RefusedWriteTest::refusesBrokenUtf16()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(SettingsFileName);
    for (const QByteArray& broken : {Bytes("\xFF\xFE[\0a\0]\0\n"), Bytes("\xFF\xFE[\0a\0]\0\n\0\x00\xD8")}) {
        QVERIFY(WriteBytes(path, broken));
        VerifyFailure(WriteSetting(path, Section, PictureFolderKey, "new"), EILSEQ, path);
        QCOMPARE(ReadBytes(path), broken);
        QCOMPARE(ReadSetting(path, "a", "k"), QString());
    }
}

QTEST_GUILESS_MAIN(RefusedWriteTest)
#include "tst_refused_write.moc"
