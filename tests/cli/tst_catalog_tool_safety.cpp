// selvaro-catalog backup, restore and move-paths: the same backups and bulk
// moves as the window, and every refusal leaving the folder as it was.
#include "backups/CatalogBackup.h"
#include "tests/cli/CatalogToolFixture.h"
#include "tests/support/TmpfsMount.h"

#include <QDateTime>
#include <QDirIterator>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>

#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

const QString BackupsFolder = QStringLiteral("tarvio-backups");

// An Access 2000 file as far as its header goes.
QByteArray AccessHeader()
{
    QByteArray bytes(4096, '\0');
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 15, "Standard Jet DB");
    bytes[0x14] = 1;
    return bytes;
}

// Every file under `folder` (its subfolders included) and its bytes.
std::map<QString, QByteArray> FilesUnder(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadFile(path);
    }
    return files;
}

// Puts what `kind` names at `path`: "fifo", "socket", a symbolic link to a
// FIFO ("fifo link") or to /dev/zero ("device link"), or a folder.
bool MakeSpecialFile(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("fifo link")) {
        const QByteArray fifo = name + ".fifo";
        return ::mkfifo(fifo.constData(), 0644) == 0 && ::symlink(fifo.constData(), name.constData()) == 0;
    }
    if (kind == QLatin1String("device link"))
        return ::symlink("/dev/zero", name.constData()) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return false;
}

bool Execute(const QString& file, const char* sql)
{
    sqlite3* raw = nullptr;
    const bool done = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                      && sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return done;
}

} // namespace

class CatalogToolSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void backupAndList();
    void restore_data();
    void restore();
    void restoreKeepsTheChosenBackup();
    void restoreWithoutUsableCatalog_data();
    void restoreWithoutUsableCatalog();
    void movePaths_data();
    void movePaths();
    void fullDiskSaysWhatItsNumberIs_data();
    void fullDiskSaysWhatItsNumberIs();
    void movePathsWithUnreadablePaths_data();
    void movePathsWithUnreadablePaths();
    void refusals_data();
    void refusals();
    void ownedFilesAreNoTargets_data();
    void ownedFilesAreNoTargets();
    void reportsOnlyRead();
    void specialCatalogFiles_data();
    void specialCatalogFiles();
    void specialSourceFiles_data();
    void specialSourceFiles();
};

// A backup is the catalog as it stood, under tarvio-backups, and the list
// shows it with its number of movies; the catalog is not touched.
void CatalogToolSafetyTest::backupAndList()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("媒体 服务器"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray catalog = ReadFile(CatalogFileIn(folder));

    const Outcome empty = installation.Run({QStringLiteral("backup"), QStringLiteral("--list"), QStringLiteral("--folder"), folder});
    QCOMPARE(empty.exitCode, 0);
    QVERIFY2(empty.out.startsWith(QStringLiteral("没有备份：")), qPrintable(empty.out));

    const Outcome taken = installation.Run({QStringLiteral("backup"), QStringLiteral("--folder"), folder});
    QCOMPARE(taken.err, QString());
    QCOMPARE(taken.exitCode, 0);
    const QString backup = PrintedBackup(taken.out);
    QCOMPARE(QFileInfo(backup).absolutePath(), QDir(folder).filePath(BackupsFolder));
    QVERIFY2(QFileInfo(backup).fileName().startsWith(
                 QStringLiteral("tarvio-%1-").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))),
             qPrintable(backup));
    QCOMPARE(ReadFile(backup), catalog);
    QCOMPARE(ReadFile(CatalogFileIn(folder)), catalog);

    const Outcome listed = installation.Run({QStringLiteral("backup"), QStringLiteral("--list"), QStringLiteral("--folder"), folder});
    QCOMPARE(listed.exitCode, 0);
    QStringList lines = listed.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("[3]部电影")) && lines[0].endsWith(backup), qPrintable(lines[0]));
}

// The backup comes back, the catalog as it was before is kept as a backup
// of its own; FILE may be a path or the name the list shows.
void CatalogToolSafetyTest::restore_data()
{
    QTest::addColumn<QString>("naming");
    QTest::newRow("absolute path") << "absolute";
    QTest::newRow("name of a backup in the folder") << "bare";
    QTest::newRow("relative to the working folder") << "relative";
}

void CatalogToolSafetyTest::restore()
{
    QFETCH(QString, naming);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray original = ReadFile(CatalogFileIn(folder));
    const Outcome taken = installation.Run({QStringLiteral("backup"), QStringLiteral("--folder"), folder});
    QCOMPARE(taken.exitCode, 0);
    const QString backup = PrintedBackup(taken.out);
    {
        Result<CatalogConnection> catalog = OpenCatalog(folder);
        QVERIFY(catalog);
        QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("动作"), {}, QStringLiteral("后来加的"), {}, {}, {}, {}}));
    }
    const QByteArray changed = ReadFile(CatalogFileIn(folder));

    ChildSetting setting;
    QString file = backup;
    if (naming == QLatin1String("bare"))
        file = QFileInfo(backup).fileName();
    if (naming == QLatin1String("relative")) {
        setting.workingDirectory = folder;
        file = BackupsFolder + QLatin1Char('/') + QFileInfo(backup).fileName();
    }
    const Outcome restored = installation.Run({QStringLiteral("restore"), file, QStringLiteral("--folder"), folder}, setting);
    QCOMPARE(restored.err, QString());
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")),
             QStringList({QStringLiteral("第七颗月亮"), QStringLiteral("长街追风"), QStringLiteral("时间借贷所")}));
    QStringList lines = restored.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("已恢复备份：%1").arg(backup));
    const QString before = lines[1].section(QStringLiteral("恢复之前的目录已备份为："), 1);
    QVERIFY2(!before.isEmpty() && before != backup, qPrintable(lines[1]));
    QCOMPARE(ReadFile(before), changed);
    QCOMPARE(ReadFile(backup).size(), original.size());
}

// Restoring an old backup takes a backup first; rotation then lets the
// chosen one go, but not before the restore has read it.
void CatalogToolSafetyTest::restoreKeepsTheChosenBackup()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    const QString older = installation.Path(QStringLiteral("older"));
    QVERIFY(MakeMediaFolder(folder));
    QVERIFY(MakeMediaFolder(older));
    {
        Result<CatalogConnection> catalog = OpenCatalog(older);
        QVERIFY(catalog);
        QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("动作"), {}, QStringLiteral("昨天的"), {}, {}, {}, {}}));
    }
    // Twenty backups of yesterday, the rotation's whole "newest" share; the
    // oldest holds the catalog to go back to.
    const QDir backups(QDir(folder).filePath(BackupsFolder));
    QVERIFY(QDir().mkpath(backups.path()));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    for (int second = 0; second < 20; ++second) {
        const QString name = BackupFileName(BackupStamp{yesterday, QTime(10, 0, second), 1});
        QVERIFY(QFile::copy(CatalogFileIn(second == 0 ? older : folder), backups.filePath(name)));
    }
    const QString chosen = backups.filePath(BackupFileName(BackupStamp{yesterday, QTime(10, 0, 0), 1}));
    const QByteArray chosenBytes = ReadFile(chosen);

    const Outcome restored = installation.Run({QStringLiteral("restore"), chosen, QStringLiteral("--folder"), folder});
    QCOMPARE(restored.err, QString());
    QCOMPARE(restored.exitCode, 0);
    QVERIFY(ColumnTexts(folder, QStringLiteral("name")).contains(QStringLiteral("昨天的")));
    QCOMPARE(ReadFile(chosen), chosenBytes);
}

// A restore is most needed when the catalog is gone or broken: the backup is
// put in place, and a broken file is kept byte for byte under a name of its
// own with its journal, never under a name already taken, and the journal
// is not rolled into the restored catalog.
void CatalogToolSafetyTest::restoreWithoutUsableCatalog_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("catalog"); // the file left at tarvio.mdb; empty: none
    QTest::addColumn<QByteArray>("journal"); // tarvio.mdb-journal; empty: none
    QTest::addColumn<QString>("taken");      // catalog, journal: that kept file's names around the run exist already
    QTest::addColumn<QString>("said");

    QByteArray garbage(8192, '\0');
    for (int at = 0; at < garbage.size(); ++at)
        garbage[at] = static_cast<char>((at * 131 + 7) % 251);
    // A rollback journal's header, so SQLite would take it for a hot one.
    QByteArray journal("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    journal += QByteArray(4088, '\x5a');
    const QString kept = QStringLiteral("原来的目录文件不能使用");
    const QString none;
    QTest::newRow("missing") << "missing" << QByteArray() << QByteArray() << none << QStringLiteral("原来没有目录文件");
    QTest::newRow("garbage bytes") << "garbage" << garbage << QByteArray() << none << kept;
    QTest::newRow("truncated catalog") << "truncated" << QByteArray() << QByteArray() << none << kept;
    QTest::newRow("garbage with a journal") << "garbage" << garbage << journal << none << kept;
    QTest::newRow("kept name already taken") << "garbage" << garbage << QByteArray() << QStringLiteral("catalog") << kept;
    // The catalog's name free, its journal's taken: both must move together.
    QTest::newRow("kept journal's name already taken") << "garbage" << garbage << journal << QStringLiteral("journal") << kept;
}

void CatalogToolSafetyTest::restoreWithoutUsableCatalog()
{
    QFETCH(QString, state);
    QFETCH(QByteArray, catalog);
    QFETCH(QByteArray, journal);
    QFETCH(QString, taken);
    QFETCH(QString, said);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QString copy = installation.Path(QStringLiteral("copy.mdb"));
    QVERIFY(QFile::copy(CatalogFileIn(folder), copy));
    const QByteArray copyBytes = ReadFile(copy);
    const QString catalogPath = CatalogFileIn(folder);
    if (state == QLatin1String("truncated"))
        catalog = copyBytes.left(copyBytes.size() / 2 + 100);
    QVERIFY(QFile::remove(catalogPath));
    if (!catalog.isEmpty())
        QVERIFY(WriteFile(catalogPath, catalog));
    if (!journal.isEmpty())
        QVERIFY(WriteFile(catalogPath + QStringLiteral("-journal"), journal));
    // The names the kept files would get in the minutes around the run.
    const bool nameTaken = !taken.isEmpty();
    const QString takenSuffix = taken == QLatin1String("journal") ? QStringLiteral("-journal") : QString();
    QStringList takenPaths;
    if (nameTaken) {
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = -5; second < 120; ++second) {
            const QString base = catalogPath + QStringLiteral(".damaged-")
                + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
            takenPaths << base + takenSuffix;
            QVERIFY(WriteFile(takenPaths.last(), "the operator's own " + takenPaths.last().toUtf8()));
        }
    }
    const QStringList before = Entries(folder);

    const Outcome restored = installation.Run({QStringLiteral("restore"), copy, QStringLiteral("--folder"), folder});
    QCOMPARE(restored.err, QString());
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")),
             QStringList({QStringLiteral("第七颗月亮"), QStringLiteral("长街追风"), QStringLiteral("时间借贷所")}));
    QCOMPARE(ReadFile(copy), copyBytes);
    QStringList lines = restored.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.value(0), QStringLiteral("已恢复备份：%1").arg(copy));
    QVERIFY2(lines.value(1).startsWith(said), qPrintable(restored.out));
    for (const QString& name : takenPaths)
        QCOMPARE(ReadFile(name), "the operator's own " + name.toUtf8());
    QVERIFY(!QFileInfo::exists(catalogPath + QStringLiteral("-journal")));

    QStringList added = Entries(folder);
    for (const QString& name : before)
        added.removeOne(name);
    if (catalog.isEmpty()) {
        QCOMPARE(lines.size(), 2);
        QCOMPARE(added, QStringList({QStringLiteral("tarvio.mdb")}));
        return;
    }
    const QString keptPath = lines.value(1).section(QStringLiteral("已保留为："), 1);
    QVERIFY2(QFileInfo(keptPath).fileName().startsWith(QStringLiteral("tarvio.mdb.damaged-")), qPrintable(keptPath));
    if (nameTaken)
        QVERIFY2(keptPath.endsWith(QStringLiteral(".1")), qPrintable(keptPath));
    QCOMPARE(ReadFile(keptPath), catalog);
    QStringList expected{QFileInfo(keptPath).fileName()};
    if (!journal.isEmpty()) {
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2].section(QStringLiteral("已保留为："), 1), keptPath + QStringLiteral("-journal"));
        QCOMPARE(ReadFile(keptPath + QStringLiteral("-journal")), journal);
        expected << QFileInfo(keptPath).fileName() + QStringLiteral("-journal");
    }
    // The catalog is in place again (its journal was moved), nothing else new.
    added.removeOne(QStringLiteral("tarvio.mdb"));
    std::sort(added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(added, expected);
}

// The folder moves in the movie files, the pictures or both, on its
// boundary and in any ASCII case; a backup first; --dry-run only counts.
void CatalogToolSafetyTest::movePaths_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("backedUp");
    QTest::addColumn<QStringList>("uls");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("counted"); // the count line

    const QStringList oldUls{QStringLiteral("\\\\srv\\电影\\月亮.avi"),
                             QStringLiteral("\\\\srv\\电影\\追风1.avi;\\\\SRV\\电影\\追风2.avi"),
                             QStringLiteral("\\\\srv\\电影2\\借贷.avi")};
    const QStringList oldPages{QStringLiteral("\\\\srv\\图片\\月亮.jpg"), QStringLiteral("\\\\srv\\图片\\追风.jpg"),
                               QStringLiteral("\\\\srv\\电影\\借贷.jpg")};
    const QStringList newUls{QStringLiteral("\\\\new\\media\\月亮.avi"),
                             QStringLiteral("\\\\new\\media\\追风1.avi;\\\\new\\media\\追风2.avi"),
                             QStringLiteral("\\\\srv\\电影2\\借贷.avi")};
    const QStringList newPages{oldPages[0], oldPages[1], QStringLiteral("\\\\new\\media\\借贷.jpg")};

    QTest::newRow("both") << QStringList{} << true << true << newUls << newPages
                          << QStringLiteral("已修改[3]部电影的[4]个路径。");
    QTest::newRow("movie files only") << QStringList{"--movies"} << true << true << newUls << oldPages
                                      << QStringLiteral("已修改[2]部电影的[3]个路径。");
    QTest::newRow("pictures only") << QStringList{"--pictures"} << true << true << oldUls << newPages
                                   << QStringLiteral("已修改[1]部电影的[1]个路径。");
    QTest::newRow("without a backup") << QStringList{"--no-backup"} << true << false << newUls << newPages
                                      << QStringLiteral("已修改[3]部电影的[4]个路径。");
    QTest::newRow("dry run") << QStringList{"--dry-run"} << false << false << oldUls << oldPages
                             << QStringLiteral("将修改[3]部电影的[4]个路径。");
}

void CatalogToolSafetyTest::movePaths()
{
    QFETCH(QStringList, options);
    QFETCH(bool, written);
    QFETCH(bool, backedUp);
    QFETCH(QStringList, uls);
    QFETCH(QStringList, pages);
    QFETCH(QString, counted);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray before = ReadFile(CatalogFileIn(folder));
    const QByteArray settingsBefore = ReadFile(SettingsFileIn(folder));

    const Outcome outcome = installation.Run(
        QStringList{QStringLiteral("move-paths"), QStringLiteral("\\\\SRV\\电影\\"), QStringLiteral("\\\\new\\media"),
                    QStringLiteral("--folder"), folder}
        + options);
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.out.contains(counted), qPrintable(outcome.out));
    QCOMPARE(ReadFile(CatalogFileIn(folder)) == before, !written);
    QCOMPARE(ReadFile(SettingsFileIn(folder)), settingsBefore);
    const QString backup = PrintedBackup(outcome.out);
    QCOMPARE(!backup.isEmpty(), backedUp);
    QCOMPARE(QFileInfo::exists(QDir(folder).filePath(BackupsFolder)), backedUp);
    if (backedUp)
        QCOMPARE(ReadFile(backup), before);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("ul")), uls);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("page")), pages);
}

// On a full disk the catalog's write fails with SQLite's code 13, which as an
// errno would mean permission denied: the message says which it is and what
// it means, and the catalog is as it was.
void CatalogToolSafetyTest::fullDiskSaysWhatItsNumberIs_data()
{
    QTest::addColumn<QStringList>("arguments"); // ROOT stands for the test's folder
    QTest::newRow("import-csv") << QStringList{"import-csv", "ROOT/many.csv", "--no-backup"};
    QTest::newRow("move-paths without a backup") << QStringList{"move-paths", "\\\\srv", "\\\\a-much-longer-server-name\\share",
                                                                "--no-backup"};
}

void CatalogToolSafetyTest::fullDiskSaysWhatItsNumberIs()
{
    QFETCH(QStringList, arguments);
    const Installation installation;
    QVERIFY(installation.IsValid());
    const TmpfsMount disk(1 << 20);
    if (!disk.ok())
        QSKIP("mounting a small file system needs root");
    const QString folder = disk.filePath(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    QByteArray csv = "type,name,note\r\n";
    for (int row = 0; row < 2000; ++row)
        csv += QStringLiteral("剧情,电影%1,%2\r\n").arg(row).arg(QString(200, QChar(u'长'))).toUtf8();
    QVERIFY(WriteFile(installation.Path(QStringLiteral("many.csv")), csv));
    QVERIFY(disk.Fill(QStringLiteral("filler")));
    const QByteArray before = ReadFile(CatalogFileIn(folder));

    for (QString& argument : arguments)
        argument.replace(QStringLiteral("ROOT"), installation.Path(QString()));
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog %1：错误号：13，描述：").arg(arguments[0])),
             qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(QStringLiteral("SQLite 错误 13（磁盘已满）")), qPrintable(outcome.err));
    QCOMPARE(ReadFile(CatalogFileIn(folder)), before);
}

// A movie whose path is not valid UTF-8 cannot be moved: it is named, and
// nothing changes unless --skip-unreadable says to move the others and leave
// it as stored.
void CatalogToolSafetyTest::movePathsWithUnreadablePaths_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");
    QTest::newRow("refused") << QStringList{} << 1 << false;
    QTest::newRow("skipped when asked") << QStringList{"--skip-unreadable"} << 0 << true;
    QTest::newRow("named in a dry run") << QStringList{"--dry-run"} << 0 << false;
}

void CatalogToolSafetyTest::movePathsWithUnreadablePaths()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, written);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    // 时间借贷所: a picture path stored by another program in GBK.
    QVERIFY(Execute(CatalogFileIn(folder), "UPDATE mov SET page = CAST(X'5C5C7372765CB5E7D3B05CBDE8B4FB2E6A7067' AS TEXT)"
                                           " WHERE rowid = 3"));
    const QByteArray before = ReadFile(CatalogFileIn(folder));

    const Outcome outcome = installation.Run(
        QStringList{QStringLiteral("move-paths"), QStringLiteral("\\\\srv\\电影"), QStringLiteral("\\\\new"),
                    QStringLiteral("--no-backup"), QStringLiteral("--folder"), folder}
        + options);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.err.contains(QStringLiteral("行号 3（片名 “时间借贷所”）的图片路径")), qPrintable(outcome.err));
    QCOMPARE(ReadFile(CatalogFileIn(folder)) == before, !written);
    if (written) {
        QCOMPARE(ColumnTexts(folder, QStringLiteral("ul")).value(0), QStringLiteral("\\\\new\\月亮.avi"));
        // The unreadable bytes stay exactly as stored.
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(CatalogFileIn(folder)).constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, "SELECT hex(page) FROM mov WHERE rowid = 3", -1, &statement, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                 QByteArray("5C5C7372765CB5E7D3B05CBDE8B4FB2E6A7067"));
        sqlite3_finalize(statement);
        sqlite3_close(raw);
    }
}

// A command that cannot do its job says why in one line, exits 1, and
// leaves the catalog byte for byte and the folder without a new file.
void CatalogToolSafetyTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // FOLDER, CATALOG and ROOT stand for those paths
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    const QString readOnly = QStringLiteral("目录不能写入（只读）");
    QTest::newRow("restore of a file that is no catalog") << QStringList{"restore", "ROOT/garbage.mdb"} << "media" << 26
                                                          << QStringLiteral("不是完整的目录文件");
    QTest::newRow("restore of a file that is not there") << QStringList{"restore", "ROOT/nothing.mdb"} << "media" << 14
                                                         << QStringLiteral("找不到备份文件");
    QTest::newRow("restore of the catalog onto itself") << QStringList{"restore", "CATALOG"} << "media" << EINVAL
                                                        << QStringLiteral("就是目录文件本身");
    QTest::newRow("backup in a read-only folder") << QStringList{"backup"} << "read-only" << EACCES << readOnly;
    QTest::newRow("restore in a read-only folder") << QStringList{"restore", "ROOT/copy.mdb"} << "read-only" << EACCES
                                                   << readOnly;
    QTest::newRow("move-paths in a read-only folder") << QStringList{"move-paths", "\\\\srv\\电影", "\\\\new"} << "read-only"
                                                      << EACCES << readOnly;
    QTest::newRow("move-paths from an empty folder") << QStringList{"move-paths", "", "\\\\new"} << "media" << 1001
                                                     << QString();
    QTest::newRow("backup of an Access catalog") << QStringList{"backup"} << "access" << 26
                                                 << QStringLiteral("selvaro-catalog import-access");
    QTest::newRow("backup without a catalog") << QStringList{"backup"} << "empty" << ENOENT
                                              << QStringLiteral("目录中没有目录文件 tarvio.mdb");
    // The reports and transfers refuse the same folders before reading anything.
    QTest::newRow("check without a catalog") << QStringList{"check"} << "empty" << ENOENT
                                             << QStringLiteral("目录中没有目录文件 tarvio.mdb");
    QTest::newRow("check of an Access catalog") << QStringList{"check"} << "access" << 26
                                                << QStringLiteral("selvaro-catalog import-access");
    QTest::newRow("export-csv without a catalog") << QStringList{"export-csv", "ROOT/out.csv"} << "empty" << ENOENT
                                                  << QStringLiteral("目录中没有目录文件 tarvio.mdb");
    // A catalog deleted by mistake: the way back is named.
    QTest::newRow("check of a deleted catalog with backups") << QStringList{"check"} << "deleted" << ENOENT
                                                             << QStringLiteral("里有[1]个备份");
    QTest::newRow("export-csv of a deleted catalog with backups") << QStringList{"export-csv", "ROOT/out.csv"} << "deleted"
                                                                  << ENOENT << QStringLiteral("可以用 selvaro-catalog restore tarvio-");
    QTest::newRow("import-csv into an Access catalog") << QStringList{"import-csv", "ROOT/copy.mdb"} << "access" << 26
                                                       << QStringLiteral("selvaro-catalog import-access");
    QTest::newRow("move-paths in an Access catalog") << QStringList{"move-paths", "\\\\srv\\电影", "\\\\new", "--dry-run"}
                                                     << "access" << 26 << QStringLiteral("Access");
}

void CatalogToolSafetyTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, layout);
    QFETCH(int, number);
    QFETCH(QString, description);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    if (layout == QLatin1String("empty"))
        QVERIFY(QDir().mkpath(folder));
    else
        QVERIFY(MakeMediaFolder(folder));
    if (layout == QLatin1String("access"))
        QVERIFY(WriteFile(CatalogFileIn(folder), AccessHeader()));
    if (layout == QLatin1String("deleted")) {
        QVERIFY(TakeBackup(CatalogFileIn(folder), QDateTime::currentDateTime().addDays(-1)).ok());
        QVERIFY(QFile::copy(CatalogFileIn(folder), installation.Path(QStringLiteral("copy.mdb"))));
        QVERIFY(QFile::remove(CatalogFileIn(folder)));
    }
    QVERIFY(WriteFile(installation.Path(QStringLiteral("garbage.mdb")), QByteArray(8192, 'x')));
    QVERIFY(QFile::copy(CatalogFileIn(folder), installation.Path(QStringLiteral("copy.mdb"))) || layout == QLatin1String("empty")
            || layout == QLatin1String("deleted"));
    ChildSetting setting;
    if (layout == QLatin1String("read-only")) {
        QVERIFY(MakeReadOnly(folder));
        setting.ordinaryUser = true;
    }
    const QByteArray catalogBefore = ReadFile(CatalogFileIn(folder));
    const QStringList folderBefore = Entries(folder);
    const QStringList rootBefore = Entries(installation.Path(QString()));

    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("ROOT"), installation.Path(QString()));
        argument.replace(QStringLiteral("CATALOG"), CatalogFileIn(folder));
    }
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder}, setting);
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
    QFile::setPermissions(CatalogFileIn(folder), QFile::permissions(CatalogFileIn(folder)) | QFile::WriteOwner);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog %1：错误号：%2，描述：").arg(arguments[0]).arg(number)),
             qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(description), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(outcome.out, QString());
    QCOMPARE(ReadFile(CatalogFileIn(folder)), catalogBefore);
    QCOMPARE(Entries(folder), folderBefore);
    QCOMPARE(Entries(installation.Path(QString())), rootBefore);
}

// A CSV file written on request never lands on a file of the catalog folder,
// whatever --overwrite says, by its own path or through a link: the command
// fails naming what the target is and every file there stays as it was.
void CatalogToolSafetyTest::ownedFilesAreNoTargets_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // FOLDER and ROOT stand for those paths
    QTest::addColumn<QString>("link");   // "", "symbolic" or "hard": ROOT/out.csv made a link to the target
    QTest::addColumn<QString>("what");

    for (const char* command : {"export-csv", "check"}) {
        const auto row = [&](const char* name, const char* target, const char* link, const QString& what) {
            QTest::addRow("%s: %s", command, name) << QString::fromLatin1(command) << QString::fromLatin1(target)
                                                   << QString::fromLatin1(link) << what;
        };
        row("the catalog", "FOLDER/tarvio.mdb", "", QStringLiteral("这是目录文件"));
        row("the catalog by a symbolic link", "FOLDER/tarvio.mdb", "symbolic", QStringLiteral("它就是目录文件"));
        row("the catalog by a hard link", "FOLDER/tarvio.mdb", "hard", QStringLiteral("它就是目录文件"));
        row("the settings file", "FOLDER/mediaserver.ini", "", QStringLiteral("这是设置文件"));
        row("the settings file by a symbolic link", "FOLDER/mediaserver.ini", "symbolic", QStringLiteral("它就是设置文件"));
        row("a journal not there yet", "FOLDER/tarvio.mdb-journal", "", QStringLiteral("目录文件的日志文件"));
        row("a link to a WAL file not there yet", "FOLDER/tarvio.mdb-wal", "symbolic",
            QStringLiteral("目录文件的日志文件"));
        row("a backup", "BACKUP", "", QStringLiteral("这是备份"));
        row("a backup by a hard link", "BACKUP", "hard", QStringLiteral("它就是备份"));
        row("a new file in the backup folder", "FOLDER/tarvio-backups/out.csv", "", QStringLiteral("备份文件夹中的文件"));
        row("the Access original", "FOLDER/tarvio.mdb.access", "", QStringLiteral("保留的 Access 原目录文件"));
        row("the Access original by a symbolic link", "FOLDER/tarvio.mdb.access.1", "symbolic",
            QStringLiteral("保留的 Access 原目录文件"));
    }
}

void CatalogToolSafetyTest::ownedFilesAreNoTargets()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, link);
    QFETCH(QString, what);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const Result<QString> backup = TakeBackup(CatalogFileIn(folder), QDateTime::currentDateTime().addDays(-1));
    QVERIFY(backup);
    QVERIFY(WriteFile(QDir(folder).filePath(QStringLiteral("tarvio.mdb.access")), AccessHeader()));
    QVERIFY(WriteFile(QDir(folder).filePath(QStringLiteral("tarvio.mdb.access.1")), AccessHeader()));
    target.replace(QStringLiteral("FOLDER"), folder).replace(QStringLiteral("BACKUP"), backup.value());
    QString written = target;
    if (!link.isEmpty()) {
        written = installation.Path(QStringLiteral("out.csv"));
        const QByteArray from = QFile::encodeName(target);
        const QByteArray to = QFile::encodeName(written);
        QCOMPARE(link == QLatin1String("hard") ? ::link(from.constData(), to.constData())
                                               : ::symlink(from.constData(), to.constData()),
                 0);
    }
    const auto before = FilesUnder(folder);
    const QStringList entries = Entries(folder);

    const QStringList arguments = command == QLatin1String("check")
                                      ? QStringList{command, QStringLiteral("--csv"), written}
                                      : QStringList{command, written};
    const Outcome outcome =
        installation.Run(arguments + QStringList{QStringLiteral("--overwrite"), QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog %1：错误号：%2，描述：").arg(command).arg(EPERM)),
             qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(what), qPrintable(outcome.err));
    QVERIFY(FilesUnder(folder) == before);
    QCOMPARE(Entries(folder), entries);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")).size(), 3);
}

// info, list, check, export-csv and backup --list only read: a catalog without the
// name index stays without it, byte for byte, and nothing appears beside it.
void CatalogToolSafetyTest::reportsOnlyRead()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    QVERIFY(Execute(CatalogFileIn(folder), "DROP INDEX mov_name"));
    const QByteArray catalog = ReadFile(CatalogFileIn(folder));
    const QStringList entries = Entries(folder);

    const QList<QStringList> commands = {
        {QStringLiteral("info")},
        {QStringLiteral("list")},
        {QStringLiteral("check")},
        {QStringLiteral("export-csv"), installation.Path(QStringLiteral("out.csv"))},
        {QStringLiteral("backup"), QStringLiteral("--list")},
    };
    for (const QStringList& arguments : commands) {
        const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
        QVERIFY2(outcome.exitCode == 0 || outcome.exitCode == 2, qPrintable(arguments.join(' ') + outcome.err));
        QVERIFY2(ReadFile(CatalogFileIn(folder)) == catalog, qPrintable(arguments.join(' ')));
        QCOMPARE(Entries(folder), entries);
    }
}

// A tarvio.mdb that is no regular file is refused at once by every
// subcommand, naming what it is; nothing opens it, so nothing waits on a
// FIFO, and a device is never backed up as an empty catalog.
void CatalogToolSafetyTest::specialCatalogFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments"); // ROOT stands for the test's folder
    QTest::addColumn<QString>("named");

    const QList<QStringList> commands = {
        {"info"},
        {"backup"},
        {"backup", "--list"},
        {"restore", "ROOT/copy.mdb"},
        {"move-paths", "\\\\srv", "\\\\new"},
        {"check"},
        {"import-csv", "ROOT/movies.csv"},
        {"import-access", "ROOT/copy.mdb"},
        {"export-csv", "ROOT/out.csv"},
    };
    const std::pair<const char*, QString> kinds[] = {
        {"fifo", QStringLiteral("命名管道（FIFO）")},
        {"fifo link", QStringLiteral("命名管道（FIFO）")},
        {"socket", QStringLiteral("套接字")},
        {"device link", QStringLiteral("字符设备")},
    };
    for (const auto& [kind, named] : kinds) {
        for (const QStringList& arguments : commands)
            QTest::addRow("%s: %s", kind, qPrintable(arguments.join(' '))) << QString::fromLatin1(kind) << arguments << named;
    }
}

void CatalogToolSafetyTest::specialCatalogFiles()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    QVERIFY(QFile::copy(CatalogFileIn(folder), installation.Path(QStringLiteral("copy.mdb"))));
    QVERIFY(WriteFile(installation.Path(QStringLiteral("movies.csv")), "name,type\r\n新片,动作\r\n"));
    QVERIFY(QFile::remove(CatalogFileIn(folder)));
    QVERIFY(MakeSpecialFile(CatalogFileIn(folder), kind));
    const QStringList entries = Entries(folder);

    for (QString& argument : arguments)
        argument.replace(QStringLiteral("ROOT"), installation.Path(QString()));
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(named), qPrintable(outcome.err));
    QCOMPARE(Entries(folder), entries);
}

// An import or restore source that is a FIFO, socket or device is refused
// at once, naming what it is, and the catalog is as it was.
void CatalogToolSafetyTest::specialSourceFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("named");

    for (const char* command : {"restore", "import-access", "import-csv"}) {
        QTest::addRow("%s of a FIFO", command) << "fifo" << command << QStringLiteral("命名管道（FIFO）");
        QTest::addRow("%s of a link to a FIFO", command) << "fifo link" << command << QStringLiteral("命名管道（FIFO）");
        QTest::addRow("%s of /dev/zero", command) << "device link" << command << QStringLiteral("字符设备");
    }
}

void CatalogToolSafetyTest::specialSourceFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QFETCH(QString, named);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QString source = installation.Path(QStringLiteral("source"));
    QVERIFY(MakeSpecialFile(source, kind));
    const QByteArray catalog = ReadFile(CatalogFileIn(folder));
    const QStringList entries = Entries(folder);

    const Outcome outcome = installation.Run({command, source, QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(named), qPrintable(outcome.err));
    QCOMPARE(ReadFile(CatalogFileIn(folder)), catalog);
    QCOMPARE(Entries(folder), entries);
}

QTEST_MAIN(CatalogToolSafetyTest)
#include "tst_catalog_tool_safety.moc"
