// Nothing half-made: an import into a folder without a catalog killed at
// several moments leaves the folder as it was or with the whole catalog, and
// the next run removes what killed runs of this program left (only that); a
// refused import changes no byte of the catalog.
#include "tests/cli/CatalogToolFixture.h"
#include "backups/BackupName.h"
#include "backups/CatalogBackup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

constexpr int ImportedRows = 60000;

QString scratchName()
{
    return QStringLiteral("tarvio.mdb.new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An open, flock-ed file: a run of the program still writing it.
struct HeldScratch
{
    int fd = -1;
    explicit HeldScratch(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~HeldScratch()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

qint64 rowCount(const QString& catalog)
{
    sqlite3* db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(catalog).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM mov", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

} // namespace

class tst_catalog_tool_leftovers : public QObject
{
    Q_OBJECT

private:
    Installation m_install;
    QString m_csv;

    QProcess* startImport(const QString& folder)
    {
        auto* process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_install.Path(QString()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_install.Path(QStringLiteral("config")));
        process->setProcessEnvironment(environment);
        process->start(m_install.Program(), {QStringLiteral("import-csv"), m_csv, QStringLiteral("--folder"), folder});
        return process;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.IsValid());
        m_csv = m_install.Path(QStringLiteral("movies.csv"));
        QByteArray csv = "type,ul,name,man,page,date,note\r\n";
        for (int i = 0; i < ImportedRows; ++i)
            csv += "剧情,\\\\srv\\mov\\" + QByteArray::number(i) + ".mkv,电影" + QByteArray::number(i)
                   + ",演员,,2001-01-01," + QByteArray(200, 'x') + "\r\n";
        QVERIFY(WriteFile(m_csv, csv));
    }

    // kill -9 at moments spread over the import: the folder holds no catalog
    // or the whole one; a later import finds no leftovers to trip over and
    // leaves none.
    void killedImport_data()
    {
        QTest::addColumn<int>("killAfterMs");
        for (const int ms : {0, 30, 120, 500, 1000, 2000, 5000})
            QTest::addRow("%d ms", ms) << ms;
    }

    void killedImport()
    {
        QFETCH(int, killAfterMs);
        const QString folder = m_install.Path(QStringLiteral("killed-%1").arg(killAfterMs));
        QVERIFY(QDir().mkpath(folder));
        QProcess* import = startImport(folder);
        QVERIFY(import->waitForStarted());
        QThread::msleep(static_cast<unsigned long>(killAfterMs));
        import->kill();
        QVERIFY(import->waitForFinished());
        const QString catalog = CatalogFileIn(folder);
        const QStringList left = Entries(folder);
        qInfo("left after the kill: %s", qPrintable(left.join(QLatin1Char(' '))));
        if (QFileInfo::exists(catalog)) {
            QCOMPARE(rowCount(catalog), qint64(ImportedRows));
            QVERIFY2(!QFileInfo::exists(catalog + QStringLiteral("-journal")), qPrintable(left.join(' ')));
            return;
        }
        for (const QString& name : left)
            QVERIFY2(name.startsWith(QStringLiteral("tarvio.mdb.new-")), qPrintable(left.join(' ')));

        const Outcome again = m_install.Run({QStringLiteral("import-csv"), m_csv, QStringLiteral("--folder"), folder});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("tarvio.mdb")});
        QCOMPARE(rowCount(catalog), qint64(ImportedRows));
    }

    // The next run removes the scratch catalogs and journals killed runs
    // left; one a running import holds, and names of any other pattern, stay.
    void leftoversRemoved()
    {
        const QString folder = m_install.Path(QStringLiteral("leftovers"));
        QVERIFY(QDir().mkpath(folder));
        const QString dead = scratchName();
        const QString orphanJournal = scratchName() + QStringLiteral("-journal");
        const QString held = scratchName();
        const QStringList foreign{QStringLiteral("tarvio.mdb.new-notauuid"), scratchName() + QStringLiteral(".bak"),
                                  QStringLiteral("tarvio.mdb.new-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
        for (const QString& name : QStringList{dead, dead + QStringLiteral("-journal"), orphanJournal} + foreign)
            QVERIFY(WriteFile(QDir(folder).filePath(name), "half"));
        const QString link = scratchName();
        QVERIFY(QFile::link(m_csv, QDir(folder).filePath(link)));
        const HeldScratch holding(QDir(folder).filePath(held));
        QVERIFY(holding.fd >= 0);

        const Outcome import = m_install.Run({QStringLiteral("import-csv"), m_csv, QStringLiteral("--folder"), folder});
        QCOMPARE(import.exitCode, 0);
        QStringList expected = QStringList{QStringLiteral("tarvio.mdb"), held, link} + foreign;
        expected.sort();
        QStringList left = Entries(folder);
        left.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFileInfo::exists(m_csv)); // through the link: untouched
    }

    // A backup killed mid-copy leaves its ".part": the next backup removes it,
    // not one a running backup still writes, nor a file of another name.
    void backupScratchRemoved()
    {
        const QString folder = m_install.Path(QStringLiteral("backups"));
        QVERIFY(MakeMediaFolder(folder));
        const QString backups = BackupFolderOf(CatalogFileIn(folder));
        QVERIFY(QDir().mkpath(backups));
        const BackupStamp old{QDate(2026, 1, 2), QTime(3, 4, 5), 1};
        const BackupStamp running{QDate(2026, 1, 2), QTime(3, 4, 6), 1};
        const QString dead = BackupFileName(old) + QStringLiteral(".part");
        const QString held = BackupFileName(running) + QStringLiteral(".part");
        const QString other = QStringLiteral("notes.part");
        for (const QString& name : {dead, other})
            QVERIFY(WriteFile(QDir(backups).filePath(name), QByteArray(4096, 'x')));
        const HeldScratch holding(QDir(backups).filePath(held));
        QVERIFY(holding.fd >= 0);

        const Outcome backup = m_install.Run({QStringLiteral("backup"), QStringLiteral("--folder"), folder});
        QCOMPARE(backup.exitCode, 0);
        const QStringList left = Entries(backups);
        QVERIFY2(!left.contains(dead), qPrintable(left.join(' ')));
        QVERIFY2(left.contains(held) && left.contains(other), qPrintable(left.join(' ')));
    }

    // A refused import leaves the catalog byte for byte as it was, though
    // opening it for a change would add its name index.
    void refusedImportChangesNoByte()
    {
        const QString folder = m_install.Path(QStringLiteral("refused"));
        QVERIFY(QDir().mkpath(folder));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(CatalogFileIn(folder)).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT);"
                              "INSERT INTO mov VALUES ('剧情', '', '甲', '', '', '2001-01-01', '');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const QString bad = m_install.Path(QStringLiteral("bad.csv"));
        QVERIFY(WriteFile(bad, "type,ul,name,man,page,date,note\r\n剧情,,乙,,,2001-01-01,\r\n剧情,,丙\r\n"));
        const QByteArray before = Hash(CatalogFileIn(folder));
        const Outcome refused = m_install.Run({QStringLiteral("import-csv"), bad, QStringLiteral("--folder"), folder,
                                               QStringLiteral("--no-backup")});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(Hash(CatalogFileIn(folder)), before);
    }
};

QTEST_GUILESS_MAIN(tst_catalog_tool_leftovers)
#include "tst_catalog_tool_leftovers.moc"
