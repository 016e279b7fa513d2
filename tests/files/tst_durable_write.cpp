// WriteFileDurably on real files and real failing file systems: a write that
// did not reach the disk fails with its errno and the file named, and the
// old file stays byte for byte.
#include "files/DurableFile.h"
#include "tests/files/FileFixture.h"
#include "tests/support/SizeLimitedChild.h"
#include "tests/support/TmpfsMount.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

class DurableWriteTest : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeFile_data();
    void writesWholeFile();
    void producerFailureKeepsOldFile();
    void neverReplacesWhenAskedNotTo();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fullFileSystem_data();
    void fullFileSystem();
    void staleCopyStopsInPlaceWrite();
};

namespace {

// How the existing file stands: none, alone (replaced by a new file), or
// with a second hard link (rewritten in place).
enum class Existing { None, Alone, HardLinked };

const QByteArray OldBytes = Pattern(2000, 'a');

// Sets up `name` in `folder` as `existing` says; the second link, when
// there is one, is "other-name".
bool prepare(const QString& folder, Existing existing)
{
    const QString path = folder + "/settings.ini";
    if (existing == Existing::None)
        return true;
    if (!WriteBytes(path, OldBytes))
        return false;
    return existing != Existing::HardLinked
        || ::link(QFile::encodeName(path).constData(), QFile::encodeName(folder + "/other-name").constData()) == 0;
}

QStringList entriesOf(Existing existing)
{
    switch (existing) {
    case Existing::None:
        return {};
    case Existing::Alone:
        return {"settings.ini"};
    case Existing::HardLinked:
        return {"other-name", "settings.ini"};
    }
    return {};
}

void VerifyUnchanged(const QString& folder, Existing existing, const QStringList& others = {})
{
    QStringList expected = entriesOf(existing) + others;
    expected.sort();
    QCOMPARE(Entries(folder), expected);
    if (existing == Existing::None)
        return;
    QCOMPARE(ReadBytes(folder + "/settings.ini"), OldBytes);
    if (existing == Existing::HardLinked) {
        QCOMPARE(ReadBytes(folder + "/other-name"), OldBytes);
        QCOMPARE(StatOf(folder + "/settings.ini").st_nlink, nlink_t(2));
    }
}

void addCases()
{
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<qsizetype>("size");
    for (const auto& [name, existing] : {std::pair{"new file", Existing::None}, std::pair{"replaced", Existing::Alone},
                                         std::pair{"in place", Existing::HardLinked}}) {
        // Below and above the 4 KB page and the 16 KB write buffer a
        // buffered writer would lose the failure of.
        QTest::addRow("%s, small", name) << existing << qsizetype(3000);
        QTest::addRow("%s, large", name) << existing << qsizetype(20000);
    }
}

} // namespace

void DurableWriteTest::writesWholeFile_data()
{
    addCases();
    QTest::newRow("replaced by nothing") << Existing::Alone << qsizetype(0);
    QTest::newRow("in place, shorter") << Existing::HardLinked << qsizetype(10);
}

void DurableWriteTest::writesWholeFile()
{
    QFETCH(Existing, existing);
    QFETCH(qsizetype, size);
    QTemporaryDir folder;
    QVERIFY(prepare(folder.path(), existing));
    const QString path = folder.filePath("settings.ini");
    const QByteArray bytes = Pattern(size, 'N');

    const Status written = WriteFileDurably(path, bytes);
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));
    QCOMPARE(ReadBytes(path), bytes);
    if (existing == Existing::HardLinked)
        QCOMPARE(ReadBytes(folder.filePath("other-name")), bytes);
    QCOMPARE(Entries(folder.path()), existing == Existing::None ? QStringList{"settings.ini"} : entriesOf(existing));
    if (existing == Existing::None) {
        // What any new file gets: 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(StatOf(path).st_mode & 07777, 0666 & ~mask);
    }
}

void DurableWriteTest::producerFailureKeepsOldFile()
{
    for (const Existing existing : {Existing::None, Existing::Alone, Existing::HardLinked}) {
        QTemporaryDir folder;
        QVERIFY(prepare(folder.path(), existing));
        const Failure stop{EINTR, QStringLiteral("已取消")};
        const Status written = WriteFileDurably(folder.filePath("settings.ini"), [&](const ByteSink& sink) -> Status {
            if (Status piece = sink(Pattern(9000, 'N')); !piece)
                return piece;
            return stop;
        });
        QVERIFY(!written.ok());
        QCOMPARE(written.failure(), stop);
        VerifyUnchanged(folder.path(), existing);
    }
}

void DurableWriteTest::neverReplacesWhenAskedNotTo()
{
    QTemporaryDir folder;
    QVERIFY(prepare(folder.path(), Existing::Alone));
    DurableWriteOptions options;
    options.fileKind = QStringLiteral("备份");
    options.mustNotExist = true;
    const Status refused = WriteFileDurably(folder.filePath("settings.ini"), QByteArray("new"), options);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.failure().number, EEXIST);
    QVERIFY(refused.failure().description.contains(QStringLiteral("备份“%1”").arg(folder.filePath("settings.ini"))));
    VerifyUnchanged(folder.path(), Existing::Alone);

    QVERIFY(WriteFileDurably(folder.filePath("new.bak"), QByteArray("new"), options).ok());
    QCOMPARE(ReadBytes(folder.filePath("new.bak")), QByteArray("new"));
}

void DurableWriteTest::fileSizeLimit_data()
{
    addCases();
}

// A file-size limit in a child: the write fails with EFBIG instead of
// ending the child, and nothing of it stays.
void DurableWriteTest::fileSizeLimit()
{
    QFETCH(Existing, existing);
    QFETCH(qsizetype, size);
    QTemporaryDir folder;
    QVERIFY(prepare(folder.path(), existing));
    const QString path = folder.filePath("settings.ini");

    const ChildOutcome outcome =
        RunWithFileSizeLimit(2500, {QStringLiteral("bytes"), path, QString::number(size)});
    QVERIFY2(outcome.exitedNormally, "the writer was ended by SIGXFSZ");
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.number, EFBIG);
    QVERIFY2(outcome.description.contains(path), qPrintable(outcome.description));
    VerifyUnchanged(folder.path(), existing);
}

void DurableWriteTest::fullFileSystem_data()
{
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qint64>("room"); // bytes left free
    const auto rows = [](const char* name, Existing existing) {
        QTest::addRow("%s, small", name) << existing << qsizetype(3000) << qint64(0);
        QTest::addRow("%s, large", name) << existing << qsizetype(20000) << qint64(0);
    };
    rows("new file", Existing::None);
    rows("replaced", Existing::Alone);
    rows("in place", Existing::HardLinked);
    // Room for the copy of the old bytes, none for the new ones: the
    // rewrite starts and must put the old bytes back.
    QTest::newRow("in place, room for the copy only") << Existing::HardLinked << qsizetype(20000) << qint64(4096);
}

void DurableWriteTest::fullFileSystem()
{
    QFETCH(Existing, existing);
    QFETCH(qsizetype, size);
    QFETCH(qint64, room);
    TmpfsMount disk(256 * 1024);
    if (!disk.ok())
        QSKIP("mounting a tmpfs needs root");
    QVERIFY(prepare(disk.path(), existing));
    QVERIFY(disk.Fill("filler", room));
    const QString path = disk.filePath("settings.ini");

    const Status written = WriteFileDurably(path, Pattern(size, 'N'));
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().number, ENOSPC);
    QVERIFY2(written.failure().description.contains(path), qPrintable(written.failure().description));
    VerifyUnchanged(disk.path(), existing, {"filler"});

    // With room again, the same write goes through.
    QVERIFY(QFile::remove(disk.filePath("filler")));
    QVERIFY(WriteFileDurably(path, Pattern(size, 'N')).ok());
    QCOMPARE(ReadBytes(path), Pattern(size, 'N'));
}

// A copy of old bytes left by an interrupted in-place write holds what may
// be the only good version: a later write stops and names it.
void DurableWriteTest::staleCopyStopsInPlaceWrite()
{
    QTemporaryDir folder;
    QVERIFY(prepare(folder.path(), Existing::HardLinked));
    const QString copy = folder.filePath("settings.ini.selvaro-old");
    QVERIFY(WriteBytes(copy, "the good old bytes"));

    const Status written = WriteFileDurably(folder.filePath("settings.ini"), QByteArray("new"));
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().number, EEXIST);
    QVERIFY2(written.failure().description.contains(copy), qPrintable(written.failure().description));
    VerifyUnchanged(folder.path(), Existing::HardLinked, {"settings.ini.selvaro-old"});
    QCOMPARE(ReadBytes(copy), QByteArray("the good old bytes"));

    // A copy that holds what the file holds is a copy of it already.
    QVERIFY(WriteBytes(copy, OldBytes));
    QVERIFY(WriteFileDurably(folder.filePath("settings.ini"), QByteArray("new")).ok());
    QCOMPARE(ReadBytes(folder.filePath("other-name")), QByteArray("new"));
    QCOMPARE(Entries(folder.path()), entriesOf(Existing::HardLinked));
}

QTEST_GUILESS_MAIN(DurableWriteTest)
#include "tst_durable_write.moc"
