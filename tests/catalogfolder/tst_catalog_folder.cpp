// Which folder the window and the tool open, what they find out about it
// before opening it, and the folder remembered between runs.
#include "tests/support/ActAsOrdinaryUser.h"
#include "catalogfolder/CatalogFileFormat.h"
#include "catalogfolder/CatalogFolder.h"
#include "catalog/CatalogStore.h"
#include "catalogfolder/FolderCheck.h"
#include "catalogfolder/FolderMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace selvaro;
using selvaro::test::ActAsOrdinaryUser;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Folders an ordinary user may enter, as QTemporaryDir's 0700 would not let.
bool openToOthers(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

} // namespace

class CatalogFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void startFolder_data();
    void startFolder();
    void inspect_data();
    void inspect();
    void inspectAsOrdinaryUser_data();
    void inspectAsOrdinaryUser();
    void memory();
    void fileFormat();
    void specialCatalogFile_data();
    void specialCatalogFile();
};

// The rule: a named folder first; then the program's folder when it holds
// either file (a dangling link to the catalog counts: it is the operator's);
// then the remembered one; else none.
void CatalogFolderTest::startFolder_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("programHolds"); // a file name put in the program folder, or empty
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("folder"); // relative to the test root; "@program" for the program folder

    const int line = static_cast<int>(FolderOrigin::CommandLine);
    const int program = static_cast<int>(FolderOrigin::ProgramFolder);
    const int remembered = static_cast<int>(FolderOrigin::Remembered);
    const int none = static_cast<int>(FolderOrigin::None);
    QTest::newRow("named folder wins over a portable layout") << "named/" << "tarvio.mdb" << "old" << line << "named";
    QTest::newRow("named folder that does not exist is still the choice") << "gone/../gone" << "" << "" << line << "gone";
    QTest::newRow("portable layout by its catalog") << "" << "tarvio.mdb" << "old" << program << "@program";
    QTest::newRow("portable layout by its settings file alone") << "" << "mediaserver.ini" << "old" << program << "@program";
    QTest::newRow("portable layout by a dangling catalog link") << "" << "@link" << "old" << program << "@program";
    QTest::newRow("other files do not count") << "" << "tarvio.mdb-journal" << "old" << remembered << "old";
    QTest::newRow("remembered folder") << "" << "" << "old" << remembered << "old";
    QTest::newRow("first run") << "" << "" << "" << none << "";
}

void CatalogFolderTest::startFolder()
{
    QFETCH(QString, argument);
    QFETCH(QString, programHolds);
    QFETCH(QString, remembered);
    QFETCH(int, origin);
    QFETCH(QString, folder);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir rootDir(root.path());
    QVERIFY(rootDir.mkdir(QStringLiteral("program")));
    const QString programFolder = rootDir.filePath(QStringLiteral("program"));
    if (programHolds == QLatin1String("@link"))
        QVERIFY(QFile::link(rootDir.filePath(QStringLiteral("nowhere.mdb")), CatalogFileIn(programFolder)));
    else if (!programHolds.isEmpty())
        QVERIFY(writeFile(QDir(programFolder).filePath(programHolds), "x"));

    const QDir::Filters before = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QStringList programEntries = QDir(programFolder).entryList(before);

    // Relative names are taken from the working folder, as a shell gives them.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    const FolderChoice choice =
        ChooseCatalogFolder(argument, programFolder, remembered.isEmpty() ? QString() : rootDir.filePath(remembered));
    QVERIFY(QDir::setCurrent(workingFolder));

    QCOMPARE(static_cast<int>(choice.origin), origin);
    const QString expected = folder.isEmpty()             ? QString()
                             : folder == QLatin1String("@program") ? programFolder
                                                                   : rootDir.filePath(folder);
    QCOMPARE(choice.folder, expected);
    QCOMPARE(QDir(programFolder).entryList(before), programEntries); // nothing made or removed
    QVERIFY(!rootDir.exists(QStringLiteral("gone")));
}

void CatalogFolderTest::inspect_data()
{
    QTest::addColumn<QString>("layout"); // what the folder is
    QTest::addColumn<int>("failure");    // errno, or 0
    QTest::addColumn<bool>("hasCatalog");

    QTest::newRow("empty folder") << "empty" << 0 << false;
    QTest::newRow("folder with catalog") << "catalog" << 0 << true;
    QTest::newRow("folder with settings only") << "settings" << 0 << false;
    QTest::newRow("missing") << "missing" << ENOENT << false;
    QTest::newRow("a file") << "file" << ENOTDIR << false;
    QTest::newRow("empty name") << "" << ENOENT << false;
}

void CatalogFolderTest::inspect()
{
    QFETCH(QString, layout);
    QFETCH(int, failure);
    QFETCH(bool, hasCatalog);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString folder = QDir(root.path()).filePath(QStringLiteral("media"));
    if (layout == QLatin1String("file"))
        QVERIFY(writeFile(folder, "not a folder"));
    else if (layout != QLatin1String("missing") && !layout.isEmpty())
        QVERIFY(QDir().mkdir(folder));
    if (layout == QLatin1String("catalog"))
        QVERIFY(OpenCatalog(folder));
    if (layout == QLatin1String("settings"))
        QVERIFY(writeFile(SettingsFileIn(folder), "[x]\r\n"));
    if (layout.isEmpty())
        folder.clear();

    const Result<FolderState> state = InspectCatalogFolder(folder);
    if (failure != 0) {
        QVERIFY(!state);
        QCOMPARE(state.failure().number, failure);
        QVERIFY2(state.failure().description.contains(folder), qPrintable(state.failure().description));
        QVERIFY(layout != QLatin1String("missing") || !QFileInfo::exists(folder));
        return;
    }
    QVERIFY(state);
    QCOMPARE(state.value().hasCatalog, hasCatalog);
    QVERIFY(state.value().writable);
    QCOMPARE(QFileInfo::exists(CatalogFileIn(folder)), hasCatalog); // looking made nothing
}

// Permissions as an operator meets them: root would pass every check.
void CatalogFolderTest::inspectAsOrdinaryUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("catalogMode"); // 0: no catalog
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("writable");

    // The same bits for owner, group and others: the test may run as root
    // (acting as nobody) or as the files' owner.
    QTest::newRow("writable folder and catalog") << 0777 << 0666 << 0 << true;
    QTest::newRow("read-only folder, writable catalog") << 0555 << 0666 << 0 << false;
    QTest::newRow("writable folder, read-only catalog") << 0777 << 0444 << 0 << false;
    QTest::newRow("read-only folder without catalog") << 0555 << 0 << 0 << false;
    QTest::newRow("folder that cannot be listed") << 0111 << 0444 << EACCES << false;
    QTest::newRow("catalog that cannot be read") << 0555 << 0222 << EACCES << false;
}

void CatalogFolderTest::inspectAsOrdinaryUser()
{
    QFETCH(int, folderMode);
    QFETCH(int, catalogMode);
    QFETCH(int, failure);
    QFETCH(bool, writable);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(openToOthers(root.path()));
    const QString folder = QDir(root.path()).filePath(QStringLiteral("media"));
    QVERIFY(QDir().mkdir(folder));
    if (catalogMode != 0) {
        QVERIFY(OpenCatalog(folder));
        QVERIFY(::chmod(QFile::encodeName(CatalogFileIn(folder)).constData(), static_cast<mode_t>(catalogMode)) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode)) == 0);

    Result<FolderState> state = Failure{};
    {
        ActAsOrdinaryUser user;
        if (!user.ok())
            QSKIP("cannot act as an ordinary user here");
        state = InspectCatalogFolder(folder);
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0); // so the folder can be removed
    if (failure != 0) {
        QVERIFY(!state);
        QCOMPARE(state.failure().number, failure);
        return;
    }
    QVERIFY(state);
    QCOMPARE(state.value().writable, writable);
    QCOMPARE(state.value().hasCatalog, catalogMode != 0);
}

// Nothing remembered at first; the last folder remembered wins, kept as a
// clean absolute path; an unwritable configuration is reported, not fatal.
void CatalogFolderTest::memory()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const FolderMemory memory(QDir(root.path()).filePath(QStringLiteral("config/selvaro/selvaro.conf")));
    QCOMPARE(memory.LastFolder(), QString());
    QVERIFY(memory.Remember(QStringLiteral("/srv/媒体/a/../共享 1/")));
    QVERIFY(memory.Remember(QStringLiteral("/srv/媒体/共享 2")));
    QCOMPARE(FolderMemory(memory.FilePath()).LastFolder(), QStringLiteral("/srv/媒体/共享 2"));

    QVERIFY(writeFile(QDir(root.path()).filePath(QStringLiteral("blocked")), "a file, not a folder"));
    const FolderMemory blocked(QDir(root.path()).filePath(QStringLiteral("blocked/selvaro.conf")));
    QVERIFY(!blocked.Remember(QStringLiteral("/srv")));
    QCOMPARE(blocked.LastFolder(), QString());
}

// The format comes from the file's header; the SQLite version is the one
// that last wrote it.
void CatalogFolderTest::fileFormat()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(OpenCatalog(root.path()));
    const Result<CatalogFileFormat> sqlite = ReadCatalogFileFormat(CatalogFileIn(root.path()));
    QVERIFY(sqlite);
    QCOMPARE(sqlite.value().kind, CatalogFileFormat::Sqlite);
    QVERIFY2(sqlite.value().description.startsWith(QStringLiteral("SQLite 3（由 SQLite 3.")),
             qPrintable(sqlite.value().description));

    const QString text = QDir(root.path()).filePath(QStringLiteral("notes.mdb"));
    QVERIFY(writeFile(text, "just some notes, not a database"));
    const Result<CatalogFileFormat> unknown = ReadCatalogFileFormat(text);
    QVERIFY(unknown);
    QCOMPARE(unknown.value().kind, CatalogFileFormat::Unknown);

    const Result<CatalogFileFormat> missing = ReadCatalogFileFormat(QDir(root.path()).filePath(QStringLiteral("none")));
    QVERIFY(!missing);
    QCOMPARE(missing.failure().number, ENOENT);
}

// A tarvio.mdb that is a FIFO or a device, or a link to one, is refused by
// the folder check and the format reading at once, naming what it is: the
// start-up, 打开目录… and every command go through them, and a plain open of
// a FIFO would wait for a writer for ever.
void CatalogFolderTest::specialCatalogFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("FIFO") << "fifo" << QStringLiteral("命名管道（FIFO）");
    QTest::newRow("link to a FIFO") << "fifo link" << QStringLiteral("命名管道（FIFO）");
    QTest::newRow("link to a device") << "device link" << QStringLiteral("字符设备");
}

void CatalogFolderTest::specialCatalogFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray catalog = QFile::encodeName(CatalogFileIn(root.path()));
    const QByteArray fifo = QFile::encodeName(QDir(root.path()).filePath(QStringLiteral("pipe")));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(catalog.constData(), 0644), 0);
    if (kind == QLatin1String("fifo link")) {
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        QCOMPARE(::symlink(fifo.constData(), catalog.constData()), 0);
    }
    if (kind == QLatin1String("device link"))
        QCOMPARE(::symlink("/dev/null", catalog.constData()), 0);

    // Each call on a thread of its own: one that hangs is let go by a writer
    // opening the FIFO, and fails the test rather than hanging it.
    const auto atOnce = [&](const std::function<std::optional<Failure>()>& call) -> std::optional<Failure> {
        auto running = std::async(std::launch::async, call);
        if (running.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
            return running.get();
        const int writer = ::open(kind == QLatin1String("fifo") ? catalog.constData() : fifo.constData(),
                                  O_WRONLY | O_NONBLOCK);
        running.wait();
        ::close(writer);
        return Failure{-1, QStringLiteral("hung")};
    };
    const std::optional<Failure> inspected = atOnce([&]() -> std::optional<Failure> {
        const Result<FolderState> state = InspectCatalogFolder(root.path());
        return state ? std::nullopt : std::optional<Failure>(state.failure());
    });
    QVERIFY(inspected);
    QCOMPARE(inspected->number, EINVAL);
    QVERIFY2(inspected->description.contains(named), qPrintable(inspected->description));

    const std::optional<Failure> read = atOnce([&]() -> std::optional<Failure> {
        const Result<CatalogFileFormat> format = ReadCatalogFileFormat(QString::fromLocal8Bit(catalog));
        return format ? std::nullopt : std::optional<Failure>(format.failure());
    });
    QVERIFY(read);
    QCOMPARE(read->number, EINVAL);
    QVERIFY2(read->description.contains(named), qPrintable(read->description));
}

QTEST_MAIN(CatalogFolderTest)
#include "tst_catalog_folder.moc"
