// Opening the catalog: a new file, refused files left untouched, the name
// index, and the connection's life.
#include "tests/support/ActAsOrdinaryUser.h"
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/catalog/TestMovies.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace selvaro;
using namespace selvaro::test;
using namespace std::chrono_literals;

// Each test starts from an empty folder made by init. Catalogs are built with RawCatalog or raw
// bytes, opened through OpenCatalog, and then checked from outside through the file's bytes,
// directory listings and counts of open descriptors.
class OpenCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void missingFileBecomesEmptyCatalog();
    void refusedFileStaysAsItWas_data();
    void refusedFileStaysAsItWas();
    void existingCatalogIsAccepted_data();
    void existingCatalogIsAccepted();
    void nameIndexAddedOnlyWhereMissing_data();
    void nameIndexAddedOnlyWhereMissing();
    void lockedCatalogOpensWithoutIndex();
    void readOnlyCatalogCanBeBrowsed();
    void missingFolderNamesTheFile();
    void creationLeavesOnlyTheCatalog();
    void danglingLinkIsNotWrittenThrough();
    void unusualFolderNames_data();
    void unusualFolderNames();
    void connectionsAreSeparateAndReleased();
    void closedCatalogRefusesWork();

private:
    // Lives as long as the test object; init empties and remakes it before each run.
    QTemporaryDir m_folder;
    QString catalogPath() const { return QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")); }
};

void OpenCatalogTest::init()
{
    // Any warning logged during a run fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

void OpenCatalogTest::missingFileBecomesEmptyCatalog()
{
    {
        // No wait is passed, so OpenCatalog's default applies.
        const auto opened = OpenCatalog(m_folder.path());
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
        // The file is tarvio.mdb inside the given folder.
        QCOMPARE(opened.value().filePath(), catalogPath());
        QVERIFY(opened.value().isOpen());
        QCOMPARE(ListMovies(opened.value()).value().size(), 0u);
        QCOMPARE(ListTypes(opened.value()).value(), QStringList());
        // An id that does not exist fetches as an empty optional, not as a failure.
        QCOMPARE(FetchMovie(opened.value(), 1).value(), std::nullopt);
    }
    RawCatalog raw(catalogPath());
    // The new table has exactly the seven TEXT columns, in cid order.
    QCOMPARE(raw.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('mov') ORDER BY cid")),
             (QList<QStringList>{{"type", "TEXT"},
                                 {"ul", "TEXT"},
                                 {"name", "TEXT"},
                                 {"man", "TEXT"},
                                 {"page", "TEXT"},
                                 {"date", "TEXT"},
                                 {"note", "TEXT"}}));
    // The media server reads the file too: the store keeps SQLite's plain
    // rollback journal.
    QCOMPARE(raw.single(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

void OpenCatalogTest::refusedFileStaysAsItWas_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("schema"); // laid with SQLite when content is empty
    QTest::addColumn<int>("number");

    // A 20-byte header followed by 4076 filler bytes makes 4096 bytes in all.
    QByteArray access("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    access.append(QByteArray(4076, '\x5a'));
    QTest::newRow("Access database") << access << QString() << int(SQLITE_NOTADB);
    // A plain text file is not an SQLite file either.
    QTest::newRow("text file") << QByteArray("type,name\n动作,英雄\n") << QString() << int(SQLITE_NOTADB);
    // SQLite reads an empty file as an empty database, so this fails as SQLITE_ERROR for the
    // missing mov table, not as SQLITE_NOTADB. The store must not fill the file in.
    QTest::newRow("zero length") << QByteArray() << QString() << int(SQLITE_ERROR);
    // A valid SQLite file that holds some other table.
    QTest::newRow("SQLite without mov")
        << QByteArray() << QStringLiteral("CREATE TABLE movies (name TEXT); INSERT INTO movies VALUES ('a')")
        << int(SQLITE_ERROR);
    // A view named mov is not accepted in place of a table.
    QTest::newRow("mov is a view, not a table")
        << QByteArray() << QStringLiteral("CREATE TABLE m (name TEXT); CREATE VIEW mov AS SELECT * FROM m")
        << int(SQLITE_ERROR);
}

void OpenCatalogTest::refusedFileStaysAsItWas()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, schema);
    QFETCH(int, number);

    if (schema.isEmpty()) {
        QFile file(catalogPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes are written as given, and the file closes when it leaves scope.
        file.write(content);
    } else {
        // The temporary RawCatalog closes at the end of this statement.
        RawCatalog(catalogPath()).exec(schema);
    }
    const QByteArray before = fileBytes(catalogPath());

    const auto opened = OpenCatalog(m_folder.path(), 200ms);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.failure().number, number);
    QVERIFY2(opened.failure().description.contains(catalogPath()), qPrintable(opened.failure().description));

    QCOMPARE(fileBytes(catalogPath()), before);
    // No journal or other side file is left next to the refused file.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("tarvio.mdb")});
    // The failed open released every handle on the file.
    QCOMPARE(openDescriptors(catalogPath()), 0);
}

void OpenCatalogTest::existingCatalogIsAccepted_data()
{
    QTest::addColumn<QString>("schema");
    QTest::newRow("seven texts") << QString::fromLatin1(MovTable);
    // SQLite names ignore case, so MOV and its capital columns match.
    QTest::newRow("names in capitals")
        << QStringLiteral("CREATE TABLE MOV (TYPE TEXT, UL TEXT, NAME TEXT, MAN TEXT, PAGE TEXT, DATE TEXT, NOTE TEXT)");
    // id INTEGER PRIMARY KEY is SQLite's alias of the row id, and untyped or extra columns are
    // accepted.
    QTest::newRow("columns without types, extra columns")
        << QStringLiteral("CREATE TABLE mov (id INTEGER PRIMARY KEY, type, ul, name, man, page, date, note, hits INT)");
}

void OpenCatalogTest::existingCatalogIsAccepted()
{
    QFETCH(QString, schema);
    {
        RawCatalog raw(catalogPath());
        raw.exec(schema);
        raw.exec(QStringLiteral("INSERT INTO mov (type, name, date) VALUES ('动作', '英雄', '2003-01-05')"));
    }
    const auto opened = OpenCatalog(m_folder.path());
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
    const auto listed = ListMovies(opened.value());
    QVERIFY(listed.ok());
    // The one inserted row is listed with row id 1.
    QCOMPARE(listed.value(), (std::vector<MovieSummary>{{"动作", "英雄", "2003-01-05", "", 1}}));
}

void OpenCatalogTest::nameIndexAddedOnlyWhereMissing_data()
{
    QTest::addColumn<QString>("existingIndex");
    QTest::addColumn<QStringList>("indexesAfter");

    // Without any index, the store adds mov_name.
    QTest::newRow("no index") << QString() << QStringList{QStringLiteral("mov_name")};
    // An index whose only column is name is enough, so none is added.
    QTest::newRow("own index on name")
        << QStringLiteral("CREATE INDEX titles ON mov (name)") << QStringList{QStringLiteral("titles")};
    // An index led by name is enough too.
    QTest::newRow("own index led by name")
        << QStringLiteral("CREATE INDEX titles ON mov (name, date)") << QStringList{QStringLiteral("titles")};
    // An index that does not lead with name does not count.
    QTest::newRow("index on another column")
        << QStringLiteral("CREATE INDEX dates ON mov (date)")
        << QStringList{QStringLiteral("dates"), QStringLiteral("mov_name")};
    // A partial index covers only some rows, so mov_name is added beside it. The list is sorted,
    // so mov_name comes before some.
    QTest::newRow("partial index on name")
        << QStringLiteral("CREATE INDEX some ON mov (name) WHERE type = 'x'")
        << QStringList{QStringLiteral("mov_name"), QStringLiteral("some")};
}

void OpenCatalogTest::nameIndexAddedOnlyWhereMissing()
{
    QFETCH(QString, existingIndex);
    QFETCH(QStringList, indexesAfter);
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        if (!existingIndex.isEmpty())
            raw.exec(existingIndex);
    }
    // Opening a second time must not add a second index.
    for (int round = 0; round < 2; ++round) {
        const auto opened = OpenCatalog(m_folder.path());
        QVERIFY(opened.ok());
    }
    RawCatalog raw(catalogPath());
    QStringList indexes;
    for (const QStringList& row : raw.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'mov' ORDER BY name")))
        indexes.append(row.first());
    QCOMPARE(indexes, indexesAfter);
    // Finding a title uses an index rather than reading the whole table.
    const QString plan = raw.rows(QStringLiteral(
                                      "EXPLAIN QUERY PLAN SELECT rowid FROM mov WHERE name = 'x' ORDER BY rowid LIMIT 1"))
                             .first()
                             .last();
    QVERIFY2(plan.contains(QStringLiteral("INDEX")), qPrintable(plan));
}

void OpenCatalogTest::lockedCatalogOpensWithoutIndex()
{
    RawCatalog other(catalogPath());
    other.exec(QString::fromLatin1(MovTable));
    other.exec(QStringLiteral("INSERT INTO mov (type, name) VALUES ('喜剧', '大话西游')"));
    // Another program is in the middle of a write: no index can be added now.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));

    // Opening succeeds within 100 ms without adding its index, rather than waiting for the lock or
    // failing.
    const auto opened = OpenCatalog(m_folder.path(), 100ms);
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
    // Reading still works while the other connection holds its write lock.
    QCOMPARE(ListMovies(opened.value()).value().size(), 1u);
    // The other connection sees that no index was created.
    QCOMPARE(other.single(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")),
             QStringLiteral("0"));
    other.exec(QStringLiteral("COMMIT"));
}

void OpenCatalogTest::readOnlyCatalogCanBeBrowsed()
{
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        raw.exec(QStringLiteral("INSERT INTO mov (type, name) VALUES ('战争', '集结号')"));
    }
    // Everyone can read the file, and no one can write it.
    QVERIFY(QFile::setPermissions(catalogPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The ordinary user reaches the folder but may write neither it nor the file.
    QVERIFY(QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther));
    // Snapshot compared after the ordinary user's attempts.
    const QByteArray before = fileBytes(catalogPath());

    {
        ActAsOrdinaryUser ordinary;
        if (!ordinary.ok())
            QSKIP("cannot drop root rights here");
        // A root process could still write, so this probe confirms the rights in force.
        QFile probe(catalogPath());
        QVERIFY2(!probe.open(QIODevice::ReadWrite), "the catalog is still writable");
        // A file that cannot be written still opens for browsing.
        auto opened = OpenCatalog(m_folder.path(), 100ms);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
        QCOMPARE(ListMovies(opened.value()).value().size(), 1u);
        QCOMPARE(FetchMovie(opened.value(), 1).value()->type, QStringLiteral("战争"));
        // Only writes fail, with SQLITE_READONLY.
        const auto appended = AppendMovie(opened.value(), movie(QStringLiteral("动作"), QStringLiteral("新片")));
        QVERIFY(!appended.ok());
        QCOMPARE(appended.failure().number, int(SQLITE_READONLY));
    }
    // Nothing was written, not even the name index.
    QCOMPARE(fileBytes(catalogPath()), before);
}

void OpenCatalogTest::creationLeavesOnlyTheCatalog()
{
    QVERIFY(OpenCatalog(m_folder.path()).ok());
    // Hidden and System widen the listing, so a leftover journal or temporary file would show.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("tarvio.mdb")});
}

// A new catalog is moved into place, never copied over whatever the name
// already stands for: a link to a missing file stays a link to nothing.
void OpenCatalogTest::danglingLinkIsNotWrittenThrough()
{
    const QString target = QDir(m_folder.path()).filePath(QStringLiteral("elsewhere.mdb"));
    // tarvio.mdb is a link to a file that does not exist.
    QVERIFY(QFile::link(target, catalogPath()));

    const auto opened = OpenCatalog(m_folder.path());
    // The store refuses rather than create the target, and the description names the link's path.
    QVERIFY(!opened.ok());
    QVERIFY(opened.failure().description.contains(catalogPath()));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(catalogPath()).symLinkTarget(), target);
    // Besides the link, no temporary file is left behind.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("tarvio.mdb")});
}

void OpenCatalogTest::missingFolderNamesTheFile()
{
    // A folder that does not exist.
    const QString folder = QDir(m_folder.path()).filePath(QStringLiteral("不存在"));
    const auto opened = OpenCatalog(folder);
    QVERIFY(!opened.ok());
    // SQLITE_CANTOPEN, with a description that names the file path inside the missing folder.
    QCOMPARE(opened.failure().number, int(SQLITE_CANTOPEN));
    QVERIFY(opened.failure().description.contains(QDir(folder).filePath(QStringLiteral("tarvio.mdb"))));
    // The store does not create the folder.
    QVERIFY(!QFileInfo::exists(folder));
}

void OpenCatalogTest::unusualFolderNames_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("Chinese and spaces") << QStringLiteral("影音 服务器");
    // Characters that have a meaning in a URL query; the file must land at the literal path.
    QTest::newRow("URI characters") << QStringLiteral("a#b?c%41d&mode=ro");
    // Quotes and semicolons, which end or split text in SQL.
    QTest::newRow("quotes and semicolons") << QStringLiteral("x;y'z\"");
}

void OpenCatalogTest::unusualFolderNames()
{
    QFETCH(QString, folderName);
    const QString folder = QDir(m_folder.path()).filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("tarvio.mdb"));

    // Created on the first opening, found and written on the second.
    for (int round = 0; round < 2; ++round) {
        auto opened = OpenCatalog(folder);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.failure().description));
        QCOMPARE(opened.value().filePath(), path);
        // One append per round leaves two rows after both rounds.
        QCOMPARE(AppendMovie(opened.value(), movie(QStringLiteral("动作"), QStringLiteral("英雄"))).value(),
                 WriteOutcome::Done);
    }
    // Only the catalog exists, so no file was made under a changed name.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("tarvio.mdb")});
    QCOMPARE(RawCatalog(path).single(QStringLiteral("SELECT count(*) FROM mov")), QStringLiteral("2"));
}

void OpenCatalogTest::connectionsAreSeparateAndReleased()
{
    auto first = OpenCatalog(m_folder.path());
    auto second = OpenCatalog(m_folder.path());
    QVERIFY(first.ok() && second.ok());
    // Two connections hold two descriptors on the file.
    QCOMPARE(openDescriptors(catalogPath()), 2);

    // A refresh replaces the connection; the old one goes with its object.
    CatalogConnection current = std::move(first).value();
    QVERIFY(current.isOpen());
    QCOMPARE(AppendMovie(current, movie(QStringLiteral("动作"), QStringLiteral("英雄"))).value(), WriteOutcome::Done);
    // Move-assigning the second connection closes the first, leaving one descriptor.
    current = std::move(second).value();
    QCOMPARE(openDescriptors(catalogPath()), 1);
    // The second connection sees the movie appended through the first.
    QCOMPARE(ListMovies(current).value().size(), 1u);

    // Assigning a default connection closes the second.
    current = CatalogConnection();
    QVERIFY(!current.isOpen());
    QCOMPARE(openDescriptors(catalogPath()), 0);
}

void OpenCatalogTest::closedCatalogRefusesWork()
{
    // A default-constructed connection has no file and no path.
    CatalogConnection closed;
    QVERIFY(!closed.isOpen());
    QCOMPARE(closed.filePath(), QString());
    // Each call tried here fails with SQLITE_MISUSE instead of touching a database.
    QCOMPARE(ListMovies(closed).failure().number, int(SQLITE_MISUSE));
    QCOMPARE(ListTypes(closed).failure().number, int(SQLITE_MISUSE));
    QCOMPARE(FetchMovie(closed, 1).failure().number, int(SQLITE_MISUSE));
    QCOMPARE(AppendMovie(closed, MovieRecord{}).failure().number, int(SQLITE_MISUSE));
    QCOMPARE(OverwriteMovie(closed, 1, MovieRecord{}).failure().number, int(SQLITE_MISUSE));
    QCOMPARE(RemoveMovie(closed, 1).failure().number, int(SQLITE_MISUSE));
}

QTEST_GUILESS_MAIN(OpenCatalogTest)
#include "tst_open_catalog.moc"
