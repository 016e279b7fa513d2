// Taking, rotating, listing and restoring backups of a real catalog file, with
// another program holding it and with a folder that refuses the copy.
#include "tests/support/ActAsOrdinaryUser.h"
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"
#include "tests/reliability/CatalogLocker.h"
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sqlite3.h>

#include <future>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::test;
using namespace std::chrono_literals;

namespace {

// Fixed time whose stamp, 20261213-143005, is the name that backupIsAWholeCopyNamedByTime expects
// for the first backup.
const QDateTime Now(QDate(2026, 12, 13), QTime(14, 30, 5));

// A catalog of `count` movies whose titles start with `prefix`.
void seed(const QString& path, const QString& prefix, int count)
{
    RawCatalog raw(path);
    // The table is created only if it is absent, so a second seed appends rows. For example, 3
    // rows and then 4 more give the 7 movies that listsNewestFirstWithCounts counts.
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, "
                            "date TEXT, note TEXT)"));
    // One transaction wraps every insert, so a seed of 2000 rows commits once. Each row carries a
    // 200-character note, which gives the file its bulk.
    raw.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
        raw.insert({QStringLiteral("剧情"), QStringLiteral("\\\\srv\\mov\\%1.avi").arg(i), prefix + QString::number(i),
                    QString(), std::nullopt, QStringLiteral("2026-12-13"), QString(200, QLatin1Char('x'))});
    raw.exec(QStringLiteral("COMMIT"));
}

QList<QStringList> wholeTable(const QString& path)
{
    // Reads the rows that WholeTable selects through a fresh connection, so a catalog and its copy
    // can be compared row for row.
    RawCatalog raw(path);
    return raw.rows(QString::fromLatin1(WholeTable));
}

QStringList filesIn(const QString& folder)
{
    // Hidden and system entries are listed too, sorted by name. A leftover hidden or partial file
    // would therefore fail the empty-folder and exact-listing checks.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A small file system of its own, so a copy runs out of room; unmounted when
// this goes. Needs root; `ok` is false elsewhere.
class FullDisk
{
public:
    explicit FullDisk(const QString& where) : m_where(where)
    {
        // Mounts a 96 KB tmpfs over `where`. The 2000 seeded rows, each with a 200-character note,
        // are larger than that, so a copy into it runs out of space. m_ok records whether mount
        // returned 0.
        m_ok = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, "size=96k") == 0;
    }
    ~FullDisk()
    {
        // Only a successful mount is undone. MNT_DETACH detaches it even while a file inside is
        // still open.
        if (m_ok)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }

private:
    QString m_where;
    bool m_ok = false;
};

} // namespace

// Qt Test calls init before each test slot, so every test starts in a new temporary folder.
class CatalogBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void backupIsAWholeCopyNamedByTime();
    void backupOfAWalCatalogHoldsWhatTheLogHolds();
    void backupTellsHowFarItIs_data();
    void backupTellsHowFarItIs();
    void backupWhileAnotherProgramHoldsTheCatalog_data();
    void backupWhileAnotherProgramHoldsTheCatalog();
    void failedBackupLeavesNothing_data();
    void failedBackupLeavesNothing();
    void rotationRemovesOnlyItsOwnFiles();
    void clockSetBackKeepsNewBackups();
    void listsNewestFirstWithCounts_data();
    void listsNewestFirstWithCounts();
    void restorePutsTheCopyInPlace();
    void restoreRefusesWhatIsNoCatalog_data();
    void restoreRefusesWhatIsNoCatalog();
    void restoreWaitsForAReader();
    void restoreGivesUpOnAReaderThatStays();

private:
    QString catalogPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("tarvio.mdb")); }
    // BackupFolderOf chooses the folder. backupIsAWholeCopyNamedByTime checks that it is
    // tarvio-backups beside the catalog.
    QString backupFolder() const { return BackupFolderOf(catalogPath()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void CatalogBackupTest::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that test's folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Sets explicit permissions on the folder. failedBackupLeavesNothing puts the same value back
    // after making it read-only.
    QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7755));
}

void CatalogBackupTest::backupIsAWholeCopyNamedByTime()
{
    seed(catalogPath(), QStringLiteral("电影"), 300);
    const QByteArray before = fileBytes(catalogPath());

    const Result<QString> first = TakeBackup(catalogPath(), Now);
    // On failure, the check prints the failure's description.
    QVERIFY2(first, qPrintable(first ? QString() : first.failure().description));
    QCOMPARE(QFileInfo(first.value()).fileName(), QStringLiteral("tarvio-20261213-143005.mdb"));
    QCOMPARE(QFileInfo(first.value()).absolutePath(), QDir(m_dir->path()).filePath(QStringLiteral("tarvio-backups")));
    QCOMPARE(wholeTable(first.value()), wholeTable(catalogPath()));

    // A second backup in the same second gets sequence 2, written as "-2" before ".mdb".
    const Result<QString> second = TakeBackup(catalogPath(), Now);
    QVERIFY(second);
    QCOMPARE(QFileInfo(second.value()).fileName(), QStringLiteral("tarvio-20261213-143005-2.mdb"));
    // Sorted by name, "-2.mdb" comes first because '-' sorts before '.'.
    QCOMPARE(filesIn(backupFolder()),
             (QStringList{"tarvio-20261213-143005-2.mdb", "tarvio-20261213-143005.mdb"}));
    // The backup only reads the catalog.
    QCOMPARE(fileBytes(catalogPath()), before);
}

// In WAL mode the latest movies may sit in the log, not yet in the file.
void CatalogBackupTest::backupOfAWalCatalogHoldsWhatTheLogHolds()
{
    seed(catalogPath(), QStringLiteral("电影"), 10);
    // writer stays open until the test ends, so closing a connection does not fold the log back
    // into the file before the backup.
    RawCatalog writer(catalogPath());
    QCOMPARE(writer.single(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
    // With automatic checkpoints off, the new row stays in the -wal file. committed then holds 11
    // rows: the 10 seeded plus this one.
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    writer.exec(QStringLiteral("INSERT INTO mov (name) VALUES ('只在日志里')"));
    const QList<QStringList> committed = wholeTable(catalogPath());
    QCOMPARE(committed.size(), 11);

    const Result<QString> backup = TakeBackup(catalogPath(), Now);
    QVERIFY2(backup, qPrintable(backup ? QString() : backup.failure().description));
    // A copy of the main file alone would lack the logged row, so matching all 11 rows shows the
    // backup reads through the log.
    QCOMPARE(wholeTable(backup.value()), committed);
}

// A large catalog takes seconds to copy; the window says how far it is.
void CatalogBackupTest::backupTellsHowFarItIs_data()
{
    QTest::addColumn<bool>("wal");
    QTest::newRow("rollback journal: the file copied block by block") << false;
    QTest::newRow("WAL: the pages copied a few at a time") << true;
}

void CatalogBackupTest::backupTellsHowFarItIs()
{
    QFETCH(bool, wal);
    seed(catalogPath(), QStringLiteral("电影"), 1);
    RawCatalog writer(catalogPath());
    // Only the WAL row switches modes; the other row keeps the rollback journal the catalog was
    // created with.
    if (wal)
        QCOMPARE(writer.single(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
    // About 12 MB: several blocks of the file copy, several steps of pages.
    writer.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO mov (name, note) SELECT '片' || i, hex(zeroblob(2000)) FROM n"));
    const QList<QStringList> committed = wholeTable(catalogPath());

    std::vector<int> told;
    // The callback records each percentage in the order it is reported.
    const Result<QString> backup = TakeBackup(catalogPath(), Now, BackupBusyTimeout, [&](int percent) {
        told.push_back(percent);
    });
    QVERIFY2(backup, qPrintable(backup ? QString() : backup.failure().description));
    QCOMPARE(wholeTable(backup.value()), committed);
    // There must be at least three reports, the first below 100 and the last exactly 100, with
    // none going down.
    QVERIFY2(told.size() >= 3, qPrintable(QString::number(told.size())));
    QVERIFY(told.front() < 100);
    QCOMPARE(told.back(), 100);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
}

void CatalogBackupTest::backupWhileAnotherProgramHoldsTheCatalog_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("reading") << QStringLiteral("reader");
    QTest::newRow("in the middle of a write") << QStringLiteral("writer");
}

void CatalogBackupTest::backupWhileAnotherProgramHoldsTheCatalog()
{
    QFETCH(QString, mode);
    seed(catalogPath(), QStringLiteral("电影"), 50);
    const QList<QStringList> committed = wholeTable(catalogPath());
    // Runs the program whose path SELVARO_CATALOG_LOCKER gives, holding the catalog in the row's
    // mode. If start fails, its errors become the message.
    testing::CatalogLocker locker(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(locker.start(catalogPath(), mode), qPrintable(locker.errors()));

    // The backup must succeed while the other program holds either a read or an unfinished write.
    const Result<QString> backup = TakeBackup(catalogPath(), Now);
    QVERIFY2(backup, qPrintable(backup ? QString() : backup.failure().description));
    // What the other program has not committed is not in the copy.
    QCOMPARE(wholeTable(backup.value()), committed);
    QVERIFY(locker.release());
}

void CatalogBackupTest::failedBackupLeavesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only catalog folder") << QStringLiteral("read-only folder");
    QTest::newRow("read-only backup folder") << QStringLiteral("read-only backups");
    QTest::newRow("disk full") << QStringLiteral("disk full");
}

void CatalogBackupTest::failedBackupLeavesNothing()
{
    QFETCH(QString, cause);
    // 2000 rows make the catalog larger than the 96 KB tmpfs of the disk-full case.
    seed(catalogPath(), QStringLiteral("电影"), 2000);
    const QByteArray before = fileBytes(catalogPath());

    // disk lives until the test returns, so the tmpfs stays mounted through the checks.
    std::optional<FullDisk> disk;
    if (cause == QLatin1String("disk full")) {
        // The folder must exist before a tmpfs can be mounted over it.
        QVERIFY(QDir().mkpath(backupFolder()));
        disk.emplace(backupFolder());
        if (!disk->ok())
            QSKIP("a small file system needs root");
    } else if (cause == QLatin1String("read-only backups")) {
        QVERIFY(QDir().mkpath(backupFolder()));
        QVERIFY(QFile::setPermissions(backupFolder(), QFileDevice::Permissions(0x5555)));
    } else {
        // Without write access to the catalog's folder, the backup folder cannot be created there.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x5555)));
    }

    // Starts as a successful empty result and is overwritten inside the scope below.
    Result<QString> backup = QString();
    {
        // Permissions do not stop root, so the read-only cases depend on ActAsOrdinaryUser
        // working. The disk-full case fails for lack of space and passes either way. Leaving the
        // scope ends the act before the checks.
        ActAsOrdinaryUser nobody;
        QVERIFY(nobody.ok() || disk);
        backup = TakeBackup(catalogPath(), Now);
    }
    // Write access is restored before the checks so the temporary folder can later be removed.
    QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7755));
    QVERIFY(!backup);
    // The failure carries a nonzero number and a description that mentions 备份.
    QVERIFY(backup.failure().number != 0);
    QVERIFY2(backup.failure().description.contains(QStringLiteral("备份")), qPrintable(backup.failure().description));
    // The catalog must be unchanged byte for byte. If the backup folder exists, it must hold
    // nothing, not even a partial copy.
    QCOMPARE(fileBytes(catalogPath()), before);
    if (QFileInfo::exists(backupFolder()))
        QCOMPARE(filesIn(backupFolder()), QStringList());
}

void CatalogBackupTest::rotationRemovesOnlyItsOwnFiles()
{
    seed(catalogPath(), QStringLiteral("电影"), 5);
    QVERIFY(QDir().mkpath(backupFolder()));
    const QDir folder(backupFolder());
    // 25 backups an hour apart the day before, and files that are not ours.
    QStringList old;
    // 24 hourly names from yesterday plus one from 40 days ago make 25 empty files.
    for (int hour = 0; hour < 24; ++hour)
        old.append(BackupFileName(BackupStamp{Now.date().addDays(-1), QTime(hour, 0), 1}));
    old.append(BackupFileName(BackupStamp{Now.date().addDays(-40), QTime(9, 0), 1}));
    for (const QString& name : old) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // operator.mdb lies outside the backup folder and is the target of a symbolic link named like
    // a backup from 50 days ago. Its bytes are checked after rotation.
    const QString outside = QDir(m_dir->path()).filePath(QStringLiteral("operator.mdb"));
    QVERIFY(QFile::copy(catalogPath(), outside));
    const QByteArray outsideBytes = fileBytes(outside);
    const QString linkName = BackupFileName(BackupStamp{Now.date().addDays(-50), QTime(9, 0), 1});
    QVERIFY(QFile::link(outside, folder.filePath(linkName)));
    // A directory named like a backup from 60 days ago. It and the link both fall outside 30 days,
    // yet both must stay.
    const QString dirName = BackupFileName(BackupStamp{Now.date().addDays(-60), QTime(9, 0), 1});
    QVERIFY(folder.mkdir(dirName));
    // (A backup's own name and ".part", a copy that was killed, is no
    // stranger: the next backup removes it.)
    const QStringList foreign{QStringLiteral("notes.txt"), QStringLiteral("tarvio-20200101-000000.mdb.partial"),
                              QStringLiteral("TARVIO-20200101-000000.mdb"), QStringLiteral("tarvio.mdb")};
    for (const QString& name : foreign) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each foreign file holds "kept", so the final check shows none was rewritten.
        file.write("kept");
    }

    // The test expects this one call both to take a backup and to rotate the folder.
    const Result<QString> backup = TakeBackup(catalogPath(), Now);
    QVERIFY(backup);

    // Kept: the new one and the 19 newest of yesterday (the newest 20), which
    // include yesterday's newest. Gone: yesterday's 5 oldest and the one of
    // 40 days ago. The link, the folder and the foreign files stay.
    QStringList expected = foreign;
    // old's entries 5 to 23 are yesterday's 05:00 to 23:00, which with the new backup fill the 20
    // newest places.
    expected << QFileInfo(backup.value()).fileName() << linkName << dirName << old.mid(5, 19);
    // filesIn returns names sorted, so expected is sorted to match.
    expected.sort();
    QCOMPARE(filesIn(backupFolder()), expected);
    // The file behind the link must be untouched.
    QCOMPARE(fileBytes(outside), outsideBytes);
    for (const QString& name : foreign)
        QCOMPARE(fileBytes(folder.filePath(name)), QByteArray("kept"));
}

// Twenty backups named tomorrow (a clock that ran ahead): the backup taken
// now and today's earlier ones stay, and as more are taken the ones from
// tomorrow give up their places instead of holding them for ever.
void CatalogBackupTest::clockSetBackKeepsNewBackups()
{
    seed(catalogPath(), QStringLiteral("电影"), 3);
    QStringList today;
    // Three backups today at 11:30:05, 12:30:05 and 13:30:05.
    for (int hours = 3; hours >= 1; --hours) {
        const Result<QString> taken = TakeBackup(catalogPath(), Now.addSecs(-3600 * hours));
        QVERIFY(taken);
        today << QFileInfo(taken.value()).fileName();
    }
    const QDir folder(backupFolder());
    QStringList tomorrow;
    // Twenty copies of the catalog named for tomorrow, 09:00 to 09:19, placed straight into the
    // backup folder.
    for (int minute = 0; minute < 20; ++minute) {
        tomorrow << BackupFileName(BackupStamp{Now.date().addDays(1), QTime(9, minute), 1});
        QVERIFY(QFile::copy(catalogPath(), folder.filePath(tomorrow.last())));
    }

    // The backup at Now and the three earlier ones must all survive, though every tomorrow name
    // sorts later.
    const Result<QString> taken = TakeBackup(catalogPath(), Now);
    QVERIFY(taken);
    const QStringList afterOne = filesIn(backupFolder());
    QVERIFY2(afterOne.contains(QFileInfo(taken.value()).fileName()), qPrintable(afterOne.join(' ')));
    for (const QString& name : today)
        QVERIFY2(afterOne.contains(name), qPrintable(name));

    // Twenty more backups at one-minute steps after Now, each of which rotates again.
    for (int minute = 1; minute <= 20; ++minute)
        QVERIFY(TakeBackup(catalogPath(), Now.addSecs(60 * minute)));
    const QStringList afterMany = filesIn(backupFolder());
    for (const QString& name : tomorrow)
        QVERIFY2(!afterMany.contains(name), qPrintable(name));
    // Only the two kinds of name exist. With every tomorrow name gone, the 20 files left are
    // backups named today, one for each newest place.
    QCOMPARE(afterMany.size(), 20);
}

void CatalogBackupTest::listsNewestFirstWithCounts_data()
{
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("every page") << true;
    QTest::newRow("table only") << false;
}

void CatalogBackupTest::listsNewestFirstWithCounts()
{
    QFETCH(bool, everyPage);
    const CatalogCheckDepth depth = everyPage ? CatalogCheckDepth::EveryPage : CatalogCheckDepth::TableOnly;
    seed(catalogPath(), QStringLiteral("电影"), 3);
    // The backup of yesterday holds 3 movies. After 4 more are seeded, the one at Now holds 7.
    QVERIFY(TakeBackup(catalogPath(), Now.addDays(-1)));
    seed(catalogPath(), QStringLiteral("新片"), 4);
    QVERIFY(TakeBackup(catalogPath(), Now));
    // A file named like a backup from two days ago that holds plain text.
    QFile broken(QDir(backupFolder()).filePath(BackupFileName(BackupStamp{Now.date().addDays(-2), QTime(8, 0), 1})));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a catalog at all, but named like one");
    broken.close();

    std::vector<ListedBackup> listed = ListBackups(catalogPath());
    // The two backups and the broken file are all listed.
    QCOMPARE(listed.size(), std::size_t(3));
    // The listing reads the folder only: sizes, nothing yet of what is inside.
    QCOMPARE(listed[2].bytes, broken.size());
    for (ListedBackup& backup : listed) {
        QVERIFY(!backup.checked);
        QVERIFY2(BackupLine(backup).endsWith(QStringLiteral(" MB")), qPrintable(BackupLine(backup)));
        // Checks each entry with a 500 ms limit at the row's depth; only after this is it marked
        // checked.
        CheckBackup(backup, std::chrono::milliseconds(500), {}, depth);
        QVERIFY(backup.checked);
    }
    QCOMPARE(listed[0].stamp.date, Now.date());
    QCOMPARE(listed[0].movies, std::optional<qint64>(7));
    // After checking, the newest backup's line ends with its count of 7 in brackets.
    QVERIFY2(BackupLine(listed[0]).endsWith(QStringLiteral("[7]部电影")), qPrintable(BackupLine(listed[0])));
    QCOMPARE(listed[1].movies, std::optional<qint64>(3));
    QCOMPARE(listed[2].path, broken.fileName());
    // The broken file is listed with no movie count.
    QCOMPARE(listed[2].movies, std::nullopt);
}

void CatalogBackupTest::restorePutsTheCopyInPlace()
{
    seed(catalogPath(), QStringLiteral("旧片"), 20);
    const QList<QStringList> old = wholeTable(catalogPath());
    // yesterday holds the 20 old rows. 30 more are then seeded.
    const Result<QString> yesterday = TakeBackup(catalogPath(), Now.addDays(-1));
    QVERIFY(yesterday);
    seed(catalogPath(), QStringLiteral("新片"), 30);
    const QList<QStringList> current = wholeTable(catalogPath());

    // A connection that stays open meanwhile, as the media server's would.
    RawCatalog server(catalogPath());
    // 20 plus 30 give 50 rows before the restore.
    QCOMPARE(server.single(QStringLiteral("SELECT count(*) FROM mov")), QStringLiteral("50"));

    // On success the result is a path holding the catalog as it was just before the restore.
    const Result<QString> before = RestoreBackup(catalogPath(), yesterday.value(), Now);
    QVERIFY2(before, qPrintable(before ? QString() : before.failure().description));
    QCOMPARE(wholeTable(catalogPath()), old);
    // That copy holds all 50 rows.
    QCOMPARE(wholeTable(before.value()), current);
    // The connection opened before the restore now counts 20 rows without being reopened.
    QCOMPARE(server.single(QStringLiteral("SELECT count(*) FROM mov")), QStringLiteral("20"));
    RawCatalog check(catalogPath());
    QCOMPARE(check.single(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void CatalogBackupTest::restoreRefusesWhatIsNoCatalog_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("text file") << QByteArray("hello") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // The row copies the real catalog and cuts it in half. Its content column is unused.
    QTest::newRow("half a catalog") << QByteArray() << true;
    // The text "no mov" only selects the branch that builds a database whose single table is
    // films.
    QTest::newRow("a database without mov") << QByteArray("no mov") << false;
    // Files no catalog opening would take, which once in place nothing opens.
    QTest::newRow("mov of one other column") << QByteArray("CREATE TABLE mov (x)") << false;
    QTest::newRow("mov a view") << QByteArray("CREATE TABLE films (type, ul, name, man, page, date, note);"
                                              "CREATE VIEW mov AS SELECT * FROM films")
                                << false;
    QTest::newRow("mov without row id") << QByteArray("CREATE TABLE mov (type, ul, name PRIMARY KEY, man, page, date, "
                                                      "note) WITHOUT ROWID")
                                        << false;
    QTest::newRow("mov with every row id name declared")
        << QByteArray("CREATE TABLE mov (type, ul, name, man, page, date, note, rowid, oid, _rowid_)") << false;
}

void CatalogBackupTest::restoreRefusesWhatIsNoCatalog()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, truncated);
    seed(catalogPath(), QStringLiteral("电影"), 500);
    const QByteArray before = fileBytes(catalogPath());
    const QString chosen = QDir(m_dir->path()).filePath(QStringLiteral("chosen.mdb"));
    if (truncated) {
        QVERIFY(QFile::copy(catalogPath(), chosen));
        QFile file(chosen);
        QVERIFY(file.resize(file.size() / 2));
    } else if (content == "no mov") {
        RawCatalog other(chosen);
        other.exec(QStringLiteral("CREATE TABLE films (name TEXT)"));
    } else if (content.startsWith("CREATE")) {
        RawCatalog other(chosen);
        // Statements are split at ';'. A row without one runs as a single statement.
        for (const QByteArray& statement : content.split(';'))
            other.exec(QString::fromUtf8(statement));
    } else {
        // The text and empty rows write their bytes as they are. The empty row leaves a file of
        // zero bytes.
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const Result<QString> restored = RestoreBackup(catalogPath(), chosen, Now);
    QVERIFY(!restored);
    QVERIFY(restored.failure().number != 0);
    // The description names the refused file.
    QVERIFY2(restored.failure().description.contains(QStringLiteral("chosen.mdb")),
             qPrintable(restored.failure().description));
    QCOMPARE(fileBytes(catalogPath()), before);
    // No backup folder appears, so a refused file causes no backup of the current catalog.
    QVERIFY(!QFileInfo::exists(backupFolder()));
}

void CatalogBackupTest::restoreWaitsForAReader()
{
    seed(catalogPath(), QStringLiteral("旧片"), 20);
    const Result<QString> yesterday = TakeBackup(catalogPath(), Now.addDays(-1));
    QVERIFY(yesterday);
    seed(catalogPath(), QStringLiteral("新片"), 30);

    testing::CatalogLocker reader(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(reader.start(catalogPath(), QStringLiteral("reader")), qPrintable(reader.errors()));
    // The restore runs on another thread with a 60 s limit, leaving this thread free to release
    // the reader.
    auto restored = std::async(std::launch::async, [&] { return RestoreBackup(catalogPath(), yesterday.value(), Now, 60s); });
    // Still running after 300 ms shows that the restore waits for the reader instead of failing at
    // once.
    QCOMPARE(restored.wait_for(300ms), std::future_status::timeout);
    QVERIFY(reader.release());
    // get blocks until the restore finishes.
    const Result<QString> outcome = restored.get();
    QVERIFY2(outcome, qPrintable(outcome ? QString() : outcome.failure().description));
    QCOMPARE(wholeTable(catalogPath()), wholeTable(yesterday.value()));
}

void CatalogBackupTest::restoreGivesUpOnAReaderThatStays()
{
    seed(catalogPath(), QStringLiteral("旧片"), 20);
    const Result<QString> yesterday = TakeBackup(catalogPath(), Now.addDays(-1));
    QVERIFY(yesterday);
    seed(catalogPath(), QStringLiteral("新片"), 30);
    const QList<QStringList> current = wholeTable(catalogPath());

    testing::CatalogLocker reader(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(reader.start(catalogPath(), QStringLiteral("reader")), qPrintable(reader.errors()));
    // A 300 ms limit while the reader holds the catalog throughout.
    const Result<QString> restored = RestoreBackup(catalogPath(), yesterday.value(), Now, 300ms);
    QVERIFY(!restored);
    // The failure number is SQLite's busy code.
    QCOMPARE(restored.failure().number, SQLITE_BUSY);
    QVERIFY(reader.release());
    // The catalog still holds all 50 rows and passes integrity_check.
    QCOMPARE(wholeTable(catalogPath()), current);
    RawCatalog check(catalogPath());
    QCOMPARE(check.single(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(CatalogBackupTest)
#include "tst_catalog_backup.moc"
