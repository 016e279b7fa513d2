// Kills a process in the middle of taking backups, or of restoring them, at
// random moments: the catalog must stay whole, the old one or the restored
// one, and every file named as a backup must be a whole copy.
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

using namespace selvaro;

namespace {

constexpr int Rounds = 12;

QString catalogIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).filePath(QStringLiteral("tarvio.mdb"));
}

// A catalog of `count` movies titled `prefix` and a number.
void seed(const QString& path, const char* prefix, int count)
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK);
    const QByteArray sql = QByteArrayLiteral(
        "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
        + QByteArray::number(count)
        + ") INSERT INTO mov SELECT '剧情', '\\\\srv\\mov\\' || i, '" + prefix
        + "' || i, 'man', '', '2026-12-13', printf('%.500c', 'x') FROM n;";
    QVERIFY(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
}

// The catalog's rows as one text, after SQLite's integrity check; opening it
// rolls back what a killed write left in its journal.
QString contentOf(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    QString content;
    const auto collect = [](void* into, int columns, char** values, char**) {
        for (int i = 0; i < columns; ++i)
            *static_cast<QString*>(into) += QString::fromUtf8(values[i] ? values[i] : "<NULL>") + QLatin1Char('|');
        *static_cast<QString*>(into) += QLatin1Char('\n');
        return 0;
    };
    QString check;
    if (sqlite3_exec(db, "PRAGMA integrity_check", collect, &check, nullptr) != SQLITE_OK
        || check != QLatin1String("ok|\n")) {
        sqlite3_close(db);
        return QStringLiteral("<damaged: %1>").arg(check);
    }
    sqlite3_exec(db, "SELECT rowid, * FROM mov ORDER BY rowid", collect, &content, nullptr);
    sqlite3_close(db);
    return content;
}

// Runs the driver until it has reported `atLeast` rounds done plus a random
// moment, then kills it. Returns the last round it reported done (-1: none).
int runAndKill(const QStringList& args, int atLeast)
{
    QProcess driver;
    driver.start(QStringLiteral(SELVARO_BACKUP_DRIVER), args);
    if (!driver.waitForStarted() || !driver.waitForReadyRead(30000))
        return -2;
    QByteArray output = driver.readAllStandardOutput();
    while (output.count("done") < atLeast && driver.waitForReadyRead(30000))
        output += driver.readAllStandardOutput();
    QThread::usleep(QRandomGenerator::global()->bounded(150000));
    driver.kill();
    driver.waitForFinished();
    output += driver.readAllStandardOutput();
    int last = -1;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("done "))
            last = line.mid(5).toInt();
    return last;
}

} // namespace

class KilledBackupsTest : public QObject
{
    Q_OBJECT

private slots:
    void killedBackupLeavesWholeFiles();
    void killedRestoreLeavesOldOrNew();
};

void KilledBackupsTest::killedBackupLeavesWholeFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    seed(catalogIn(dir), "甲", 3000);
    const QByteArray before = [&] {
        QFile file(catalogIn(dir));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString content = contentOf(catalogIn(dir));

    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(runAndKill({catalogIn(dir), QStringLiteral("backup")}, 1) >= 0);
        QFile file(catalogIn(dir));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    const QDir folder(BackupFolderOf(catalogIn(dir)));
    int backups = 0;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!ParseBackupFileName(name))
            continue;
        ++backups;
        QVERIFY2(contentOf(folder.filePath(name)) == content, qPrintable(name));
    }
    QVERIFY(backups > 0);
}

void KilledBackupsTest::killedRestoreLeavesOldOrNew()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copies[] = {QDir(dir.path()).filePath(QStringLiteral("a.mdb")),
                              QDir(dir.path()).filePath(QStringLiteral("b.mdb"))};
    seed(copies[0], "甲", 2000);
    seed(copies[1], "乙", 3000);
    const QString contents[] = {contentOf(copies[0]), contentOf(copies[1])};
    QVERIFY(QFile::copy(copies[1], catalogIn(dir)));

    for (int round = 0; round < Rounds; ++round) {
        const int last = runAndKill({catalogIn(dir), QStringLiteral("restore"), copies[0], copies[1]}, 1);
        QVERIFY(last >= 0);
        // Round n restores copy n % 2: the catalog is the last one done or,
        // when the kill came before the next finished, possibly that one.
        const QString now = contentOf(catalogIn(dir));
        QVERIFY2(now == contents[0] || now == contents[1], qPrintable(now.left(200)));
        // The next run starts with copy 0 again: bring the catalog back to 1,
        // so each run really changes it.
        QVERIFY(RestoreBackup(catalogIn(dir), copies[1], QDateTime::currentDateTime()));
    }
}

QTEST_GUILESS_MAIN(KilledBackupsTest)
#include "tst_killed_backups.moc"
