// Anything but a regular file where a file is expected (a FIFO, a socket, a
// device, a folder) is refused at once, for reading and for writing, and
// never opened in a way that could block.
#include "files/DurableFile.h"
#include "tests/files/FileFixture.h"
#include "files/RegularFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

// Each slot builds what it needs in its own temporary folder. refusedAtOnce runs once for each row
// that refusedAtOnce_data adds.
class SpecialFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void refusedAtOnce_data();
    void refusedAtOnce();
    void readsRegularFiles();
};

namespace {

// These are the kinds of non-regular entry the test can put at the settings path. LinkToFifo
// places a symbolic link at the path and the FIFO beside it, at the path plus ".fifo", so the
// refusal must still hold once the link is followed.
enum class Special { Fifo, Socket, Device, Folder, LinkToFifo };

// Makes the special file; the socket is bound for as long as `socketFd` is.
bool make(Special special, const QString& path, int& socketFd)
{
    const QByteArray name = QFile::encodeName(path);
    switch (special) {
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0;
    case Special::LinkToFifo:
        return ::mkfifo((name + ".fifo").constData(), 0666) == 0
            && ::symlink((name + ".fifo").constData(), name.constData()) == 0;
    case Special::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The value-initialised address is all zeros, so the bytes after the copied name already
        // end sun_path with a terminating zero.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path has to hold the name plus that zero, so a name whose length equals sizeof
        // sun_path is refused as well.
        if (socketFd < 0 || size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        return ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    case Special::Device:
        // A link to a device node is the device to whoever follows it.
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Special::Folder:
        return QDir().mkdir(path);
    }
    // Reached only when special holds a value outside the enum.
    return false;
}

} // namespace

void SpecialFilesTest::refusedAtOnce_data()
{
    QTest::addColumn<Special>("special");
    // This is the errno value both failures must carry: EISDIR for the folder and EINVAL for every
    // other kind.
    QTest::addColumn<int>("number");
    // No process opens this FIFO for writing, so a blocking open for reading would stall the test
    // rather than fail it.
    QTest::newRow("FIFO without a writer") << Special::Fifo << EINVAL;
    QTest::newRow("link to a FIFO") << Special::LinkToFifo << EINVAL;
    QTest::newRow("socket") << Special::Socket << EINVAL;
    // /dev/zero never reaches end of file, so reading it to its end would never finish.
    QTest::newRow("device that never ends") << Special::Device << EINVAL;
    QTest::newRow("folder") << Special::Folder << EISDIR;
}

void SpecialFilesTest::refusedAtOnce()
{
    QFETCH(Special, special);
    QFETCH(int, number);
    QTemporaryDir folder;
    const QString path = folder.filePath("mediaserver.ini");
    int socketFd = -1;
    QVERIFY(make(special, path, socketFd));
    // The snapshot is taken after the special file exists. The final comparison therefore shows
    // that neither call left an extra entry behind or removed the special one.
    const QStringList before = Entries(folder.path());

    // The second argument names the kind of file, and that name appears in the failure's
    // description after the verb.
    const Result<std::optional<QByteArray>> read = ReadRegularFile(path, QStringLiteral("设置文件"));
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().number, number);
    // startsWith leaves room for a reason after the quoted path.
    QVERIFY2(read.failure().description.startsWith(QStringLiteral("无法读取设置文件“%1”").arg(path)),
             qPrintable(read.failure().description));

    DurableWriteOptions options;
    options.fileKind = QStringLiteral("设置文件");
    // The durable write must refuse the same path with the same errno as the read.
    const Status written = WriteFileDurably(path, QByteArray("new"), options);
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().number, number);
    QVERIFY2(written.failure().description.startsWith(QStringLiteral("无法写入设置文件“%1”").arg(path)),
             qPrintable(written.failure().description));

    QCOMPARE(Entries(folder.path()), before);
    if (socketFd >= 0)
        ::close(socketFd);
}

void SpecialFilesTest::readsRegularFiles()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("mediaserver.ini");
    // A missing file is not a failure: the result is ok and holds an empty optional.
    const Result<std::optional<QByteArray>> missing = ReadRegularFile(path, QStringLiteral("设置文件"));
    QVERIFY(missing.ok());
    QVERIFY(!missing.value());

    QVERIFY(WriteBytes(path, Pattern(100000, 'a')));
    const Result<std::optional<QByteArray>> read = ReadRegularFile(path, QStringLiteral("设置文件"));
    QVERIFY(read.ok() && read.value());
    // The whole content is compared, so a read that stopped early would show up here.
    QCOMPARE(*read.value(), Pattern(100000, 'a'));
}

QTEST_GUILESS_MAIN(SpecialFilesTest)
#include "tst_special_files.moc"
