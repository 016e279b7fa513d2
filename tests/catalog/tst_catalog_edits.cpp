// Writing the catalog: append, and overwrite and remove by row id, what they
// leave in the file, and how they fail.
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/catalog/TestMovies.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <future>
#include <thread>

using namespace selvaro;
using namespace selvaro::test;
using namespace std::chrono_literals;

namespace {

// One column of mov, table order.
QStringList columnIn(RawCatalog& raw, const char* column)
{
    // The column name is pasted into the SQL text, so only fixed names from this file belong here;
    // ordering by rowid gives insertion order.
    const QString query = QStringLiteral("SELECT %1 FROM mov ORDER BY rowid").arg(QLatin1String(column));
    QStringList texts;
    for (const QStringList& row : raw.rows(query))
        texts.append(row.first());
    return texts;
}

} // namespace

// Every test starts from a missing file: init deletes it and lets the raw connection create it,
// the test lays its table and rows through that raw connection, then opens the store's connection
// on the same folder; cleanup closes both before the next init.
class CatalogEditsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendStoresTextsUnchanged_data();
    void appendStoresTextsUnchanged();
    void appendedDuplicateIsAMovieOfItsOwn();
    void overwriteChangesThatRowOnly_data();
    void overwriteChangesThatRowOnly();
    void renamedMovieKeepsItsRow();
    void removeDeletesThatRowOnly_data();
    void removeDeletesThatRowOnly();
    void extraColumnsAreKept();
    void failedWriteLeavesCatalogAsItWas_data();
    void failedWriteLeavesCatalogAsItWas();
    void lockedCatalogFailsAfterWaiting_data();
    void lockedCatalogFailsAfterWaiting();
    void releasedLockLetsWriteThrough();

private:
    // OpenCatalog is given only the folder, while the raw connection uses this file in it; every
    // test relies on both reaching the same file.
    QString catalogPath() const { return QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")); }
    CatalogConnection& open(std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);
    void seed(const QStringList& titles);

    // The folder lives as long as the test object, so all tests reuse one path; the two
    // connections are replaced per test.
    QTemporaryDir m_folder;
    std::unique_ptr<RawCatalog> m_raw;
    std::optional<CatalogConnection> m_catalog;
};

void CatalogEditsTest::init()
{
    // Any warning printed during the test now fails it, so a store that only warns still shows up.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Without this, rows and triggers from the previous test function or data row would still be
    // in the file.
    QFile::remove(catalogPath());
    m_raw = std::make_unique<RawCatalog>(catalogPath());
}

void CatalogEditsTest::cleanup()
{
    // Both connections are closed here, so the QFile::remove in the next init finds a file no
    // connection of this object holds.
    m_catalog.reset();
    m_raw.reset();
}

CatalogConnection& CatalogEditsTest::open(std::chrono::milliseconds busyTimeout)
{
    // A failed open aborts the run, since no test here can proceed without the store's connection.
    auto opened = OpenCatalog(m_folder.path(), busyTimeout);
    if (!opened)
        qFatal("open: %s", qPrintable(opened.failure().description));
    m_catalog = std::move(opened).value();
    return *m_catalog;
}

// The table mov holding one movie per title, its note telling which row it
// is; the rows' ids are 1, 2, 3... in that order.
void CatalogEditsTest::seed(const QStringList& titles)
{
    // seed lays the standard seven-column table, so a test needing another schema, as
    // extraColumnsAreKept, writes its own. The QString() values are present optionals, so they are
    // bound as empty texts, not NULL; seed({"a", "b"}) gives rowid 1 with note "row 1" and rowid 2
    // with note "row 2".
    m_raw->exec(QString::fromLatin1(MovTable));
    for (qsizetype i = 0; i < titles.size(); ++i)
        m_raw->insert({QStringLiteral("剧情"), QString(), titles[i], QString(), QString(), QString(),
                       QStringLiteral("row %1").arg(i + 1)});
}

void CatalogEditsTest::appendStoresTextsUnchanged_data()
{
    QTest::addColumn<MovieRecord>("record");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("full record")
        << movie(QStringLiteral("爱情"), QStringLiteral("甜蜜蜜"))
        << QStringList{"爱情", "\\\\server\\movies\\甜蜜蜜.rmvb", "甜蜜蜜", "张国荣、梁朝伟",
                       "\\\\server\\images\\甜蜜蜜.jpg", "2004-05-06", "第一行\r\n第二行"};
    // A default MovieRecord must be written as seven empty texts, which the typeof check below
    // tells apart from NULLs.
    QTest::newRow("null texts become empty texts")
        << MovieRecord{} << QStringList{"", "", "", "", "", "", ""};
    QTest::newRow("empty texts stay empty texts")
        << MovieRecord{"", "", "", "", "", "", ""} << QStringList{"", "", "", "", "", "", ""};
    // Quotes, "--", "%" and "_" would change an SQL literal or a LIKE pattern, so they must come
    // back exactly as given.
    QTest::newRow("quotes, wildcards and spaces kept")
        << MovieRecord{" 喜剧 ", "a';b", "O'Brien -- 100%_", "\\", "'", "2010-01-01 ", "\"引号\"\n"}
        << QStringList{" 喜剧 ", "a';b", "O'Brien -- 100%_", "\\", "'", "2010-01-01 ", "\"引号\"\n"};
}

void CatalogEditsTest::appendStoresTextsUnchanged()
{
    QFETCH(MovieRecord, record);
    QFETCH(QStringList, stored);
    // One existing row makes the appended movie the second, the one rows.last() reads.
    seed({QStringLiteral("已有")});
    CatalogConnection& catalog = open();

    const auto appended = AppendMovie(catalog, record);
    // The failure description is only read when the append failed; on success an empty message is
    // passed.
    QVERIFY2(appended.ok(), qPrintable(appended ? QString() : appended.failure().description));
    QCOMPARE(appended.value(), WriteOutcome::Done);

    const QList<QStringList> rows = m_raw->rows(QStringLiteral(
        "SELECT type, ul, name, man, page, date, note FROM mov ORDER BY rowid"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last(), stored);
    // Seven "text" results joined make "texttext…"; a NULL column would put "null" in that string,
    // and a number "integer".
    QCOMPARE(m_raw->single(QStringLiteral(
                 "SELECT typeof(type) || typeof(ul) || typeof(name) || typeof(man) || typeof(page) "
                 "|| typeof(date) || typeof(note) FROM mov ORDER BY rowid DESC LIMIT 1")),
             QStringLiteral("text").repeated(7));
}

void CatalogEditsTest::appendedDuplicateIsAMovieOfItsOwn()
{
    seed({QStringLiteral("英雄")});
    CatalogConnection& catalog = open();
    MovieRecord duplicate = movie(QStringLiteral("武侠"), QStringLiteral("英雄"));
    duplicate.note = QStringLiteral("新加的");
    // A second movie with the same title gets its own row, id 2, and the first keeps its note.
    QCOMPARE(AppendMovie(catalog, duplicate).value(), WriteOutcome::Done);

    QCOMPARE(columnIn(*m_raw, "name"), (QStringList{"英雄", "英雄"}));
    QCOMPARE(FetchMovie(catalog, 1).value()->note, QStringLiteral("row 1"));
    QCOMPARE(FetchMovie(catalog, 2).value(), duplicate);
    // The one appended goes alone; the first stays.
    QCOMPARE(RemoveMovie(catalog, 2).value(), WriteOutcome::Done);
    QCOMPARE(FetchMovie(catalog, 2).value(), std::nullopt);
    QCOMPARE(FetchMovie(catalog, 1).value()->note, QStringLiteral("row 1"));
}

void CatalogEditsTest::overwriteChangesThatRowOnly_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("notesAfter"); // "new" marks the overwritten row

    // The same title sits at rows 1, 5 and 8 among titles with quotes, "%", "_" and "--", so an
    // overwrite that matched anything but the row id would change more than one note.
    const QStringList titles{"阳光灿烂的日子", "O'Brien", "100%", "a_b", "阳光灿烂的日子", "x -- y", " 活着 ",
                             "阳光灿烂的日子", "100x"};
    const QStringList untouched{"row 1", "row 2", "row 3", "row 4", "row 5", "row 6", "row 7", "row 8", "row 9"};
    // with(4) puts "new" at index 4, the note of rowid 5, since seed numbers rows from 1.
    const auto with = [&](int index) {
        QStringList notes = untouched;
        notes[index] = QStringLiteral("new");
        return notes;
    };

    QTest::newRow("first of three of one title") << titles << qint64(1) << "阳光灿烂的日子" << true << with(0);
    QTest::newRow("second of three of one title") << titles << qint64(5) << "阳光灿烂的日子" << true << with(4);
    QTest::newRow("last of three of one title") << titles << qint64(8) << "阳光灿烂的日子" << true << with(7);
    QTest::newRow("renamed to a title another row has") << titles << qint64(4) << "100%" << true << with(3);
    QTest::newRow("renamed") << titles << qint64(7) << "活着" << true << with(6);
    // Row 10 is one past the nine seeded rows.
    QTest::newRow("no such row") << titles << qint64(10) << "活着" << false << untouched;
    QTest::newRow("row id 0") << titles << qint64(0) << "活着" << false << untouched;
    QTest::newRow("negative row id") << titles << qint64(-1) << "活着" << false << untouched;
    // The table exists but holds no rows.
    QTest::newRow("empty catalog") << QStringList() << qint64(1) << "活着" << false << QStringList();
}

void CatalogEditsTest::overwriteChangesThatRowOnly()
{
    QFETCH(QStringList, titles);
    QFETCH(qint64, rowid);
    QFETCH(QString, newName);
    QFETCH(bool, found);
    QFETCH(QStringList, notesAfter);
    seed(titles);
    CatalogConnection& catalog = open();
    // A snapshot with row ids, to show that a NotFound overwrite changed nothing at all.
    const QList<QStringList> before = m_raw->rows(QString::fromLatin1(WholeTable));

    MovieRecord record = movie(QStringLiteral("纪录片"), newName);
    record.note = QStringLiteral("new");
    const auto overwritten = OverwriteMovie(catalog, rowid, record);
    QVERIFY(overwritten.ok());
    QCOMPARE(overwritten.value(), found ? WriteOutcome::Done : WriteOutcome::NotFound);

    QCOMPARE(columnIn(*m_raw, "note"), notesAfter);
    if (!found) {
        QCOMPARE(m_raw->rows(QString::fromLatin1(WholeTable)), before);
        return;
    }
    // Rows are 1..n in order with none removed, so the index of "new" is rowid minus 1; for rowid
    // 5 it is 4.
    const qsizetype index = notesAfter.indexOf(QStringLiteral("new"));
    const QStringList row = m_raw->rows(QString::fromLatin1(WholeTable)).at(index);
    // WholeTable puts the rowid first and the seven movie columns after it.
    QCOMPARE(row.first(), QString::number(rowid));
    QCOMPARE(row.mid(1), (QStringList{record.type, record.ul, record.name, record.man, record.page, record.date,
                                      record.note}));
    QCOMPARE(FetchMovie(catalog, rowid).value(), record);
}

void CatalogEditsTest::renamedMovieKeepsItsRow()
{
    seed({QStringLiteral("霸王别姬"), QStringLiteral("活着")});
    CatalogConnection& catalog = open();
    const MovieRecord renamed = movie(QStringLiteral("剧情"), QStringLiteral("霸王别姬（修复版）"));

    QCOMPARE(OverwriteMovie(catalog, 1, renamed).value(), WriteOutcome::Done);
    QCOMPARE(FetchMovie(catalog, 1).value(), renamed);
    // Renamed to the other movie's title, it is still a movie of its own.
    const MovieRecord same = movie(QStringLiteral("剧情"), QStringLiteral("活着"));
    // Taking the other movie's title leaves row 2 as it was.
    QCOMPARE(OverwriteMovie(catalog, 1, same).value(), WriteOutcome::Done);
    QCOMPARE(FetchMovie(catalog, 1).value(), same);
    QCOMPARE(FetchMovie(catalog, 2).value()->note, QStringLiteral("row 2"));

    // Once the row is gone, nothing is written in its name.
    QCOMPARE(RemoveMovie(catalog, 1).value(), WriteOutcome::Done);
    // Snapshot taken after the remove, so the two NotFound calls below must leave the file exactly
    // so.
    const QList<QStringList> before = m_raw->rows(QString::fromLatin1(WholeTable));
    QCOMPARE(OverwriteMovie(catalog, 1, renamed).value(), WriteOutcome::NotFound);
    QCOMPARE(RemoveMovie(catalog, 1).value(), WriteOutcome::NotFound);
    QCOMPARE(m_raw->rows(QString::fromLatin1(WholeTable)), before);
}

void CatalogEditsTest::removeDeletesThatRowOnly_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("notesAfter");

    // 英雄 is at rows 1 and 3, so a remove by title would take both.
    const QStringList titles{"英雄", "O'Brien", "英雄", "a_b"};
    const QStringList untouched{"row 1", "row 2", "row 3", "row 4"};
    const auto without = [&](int index) {
        QStringList notes = untouched;
        notes.removeAt(index);
        return notes;
    };

    QTest::newRow("first of two of one title") << titles << qint64(1) << true << without(0);
    QTest::newRow("second of two of one title") << titles << qint64(3) << true << without(2);
    QTest::newRow("another title") << titles << qint64(2) << true << without(1);
    QTest::newRow("no such row") << titles << qint64(5) << false << untouched;
    QTest::newRow("row id 0") << titles << qint64(0) << false << untouched;
    QTest::newRow("empty catalog") << QStringList() << qint64(1) << false << QStringList();
}

void CatalogEditsTest::removeDeletesThatRowOnly()
{
    QFETCH(QStringList, titles);
    QFETCH(qint64, rowid);
    QFETCH(bool, found);
    QFETCH(QStringList, notesAfter);
    seed(titles);
    CatalogConnection& catalog = open();

    const auto removed = RemoveMovie(catalog, rowid);
    QVERIFY(removed.ok());
    QCOMPARE(removed.value(), found ? WriteOutcome::Done : WriteOutcome::NotFound);
    QCOMPARE(columnIn(*m_raw, "note"), notesAfter);
}

void CatalogEditsTest::extraColumnsAreKept()
{
    // id INTEGER PRIMARY KEY is the rowid itself, and hits and memo are columns the store is not
    // given values for.
    m_raw->exec(QStringLiteral("CREATE TABLE mov (id INTEGER PRIMARY KEY, type TEXT, ul TEXT, name TEXT, "
                               "man TEXT, page TEXT, date TEXT, note TEXT, hits INTEGER DEFAULT 7, memo TEXT)"));
    m_raw->exec(QStringLiteral("INSERT INTO mov (id, type, name, hits, memo) VALUES "
                               "(40, '动作', '英雄', 120, '服务器的备注'), (41, '动作', '十面埋伏', 3, NULL)"));
    CatalogConnection& catalog = open();

    // The overwrite of id 40 must leave hits 120 and memo as they were.
    QCOMPARE(OverwriteMovie(catalog, 40, movie(QStringLiteral("武侠"), QStringLiteral("英雄"))).value(),
             WriteOutcome::Done);
    // SQLite gives a new row one more than the largest rowid, so the appended movie becomes 42,
    // with hits taking its default 7 and memo left NULL.
    QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("武侠"), QStringLiteral("新龙门客栈"))).value(),
             WriteOutcome::Done);
    QCOMPARE(RemoveMovie(catalog, 41).value(), WriteOutcome::Done);

    QCOMPARE(m_raw->rows(QStringLiteral("SELECT id, type, name, hits, memo FROM mov ORDER BY id")),
             (QList<QStringList>{{"40", "武侠", "英雄", "120", "服务器的备注"},
                                 {"42", "武侠", "新龙门客栈", "7", "<NULL>"}}));
}

void CatalogEditsTest::failedWriteLeavesCatalogAsItWas_data()
{
    QTest::addColumn<QString>("schema"); // laid after the table mov and its rows
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("number");

    // The triggers fail after the row has been changed: the change is undone.
    QTest::newRow("append undone after the row was added")
        << QStringLiteral("CREATE TABLE log (name TEXT NOT NULL); "
                          "CREATE TRIGGER logged AFTER INSERT ON mov BEGIN INSERT INTO log VALUES (NULL); END")
        << QStringLiteral("append") << int(SQLITE_CONSTRAINT);
    // The new name 长长的新名字 has six characters, more than five, so this trigger refuses the
    // overwrite; RAISE(ABORT) reports SQLITE_CONSTRAINT.
    QTest::newRow("overwrite refused by a check")
        << QStringLiteral("CREATE TRIGGER short BEFORE UPDATE ON mov WHEN length(new.name) > 5 "
                          "BEGIN SELECT RAISE(ABORT, 'title too long'); END")
        << QStringLiteral("overwrite") << int(SQLITE_CONSTRAINT);
    // Inserting NULL into the NOT NULL column of log fails only after the row has changed, so the
    // table can only look as before if that change was undone.
    QTest::newRow("overwrite undone after the row changed")
        << QStringLiteral("CREATE TABLE log (name TEXT NOT NULL); "
                          "CREATE TRIGGER logged AFTER UPDATE ON mov BEGIN INSERT INTO log VALUES (NULL); END")
        << QStringLiteral("overwrite") << int(SQLITE_CONSTRAINT);
    QTest::newRow("remove undone after the row went")
        << QStringLiteral("CREATE TABLE log (name TEXT NOT NULL); "
                          "CREATE TRIGGER logged AFTER DELETE ON mov BEGIN INSERT INTO log VALUES (NULL); END")
        << QStringLiteral("remove") << int(SQLITE_CONSTRAINT);
}

void CatalogEditsTest::failedWriteLeavesCatalogAsItWas()
{
    QFETCH(QString, schema);
    QFETCH(QString, operation);
    QFETCH(int, number);
    seed({QStringLiteral("活着"), QStringLiteral("英雄")});
    // The schema is laid after seed, so its triggers do not fire while the rows are seeded.
    m_raw->exec(schema);
    CatalogConnection& catalog = open();
    const QList<QStringList> before = m_raw->rows(QString::fromLatin1(WholeTable));

    const MovieRecord record = movie(QStringLiteral("剧情"), QStringLiteral("长长的新名字"));
    std::optional<Failure> failure;
    if (operation == QLatin1String("append")) {
        const auto done = AppendMovie(catalog, record);
        if (!done)
            failure = done.failure();
    } else if (operation == QLatin1String("overwrite")) {
        const auto done = OverwriteMovie(catalog, 1, record);
        if (!done)
            failure = done.failure();
    } else {
        const auto done = RemoveMovie(catalog, 1);
        if (!done)
            failure = done.failure();
    }
    QVERIFY(failure.has_value());
    QCOMPARE(failure->number, number);
    QVERIFY(!failure->description.isEmpty());
    QCOMPARE(m_raw->rows(QString::fromLatin1(WholeTable)), before);
    // The failure left no transaction open behind it.
    QCOMPARE(FetchMovie(catalog, 1).value()->note, QStringLiteral("row 1"));
    // The raw connection has no busy timeout, so BEGIN EXCLUSIVE returns at once with an error if
    // the store still holds a transaction.
    QCOMPARE(m_raw->tryExec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")), SQLITE_OK);
}

void CatalogEditsTest::lockedCatalogFailsAfterWaiting_data()
{
    QTest::addColumn<QString>("lock"); // what the other program is doing
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("busy");

    // "reading": inside a read transaction; "writing": a write transaction
    // begun; "committing": holds the file exclusively.
    const struct
    {
        const char* lock;
        const char* sql;
        // Only the exclusive lock is marked as blocking reads; the other two block only writes.
        bool readsBlocked;
    } locks[] = {{"reading", "BEGIN; SELECT count(*) FROM mov;", false},
                 {"writing", "BEGIN IMMEDIATE; UPDATE mov SET note = 'other' WHERE name = '英雄';", false},
                 {"committing", "BEGIN EXCLUSIVE;", true}};
    const struct
    {
        const char* operation;
        bool writes;
    } operations[] = {{"ListMovies", false},    {"ListTypes", false},      {"FetchMovie", false},
                      {"AppendMovie", true},    {"OverwriteMovie", true},  {"RemoveMovie", true}};
    // Three locks times six operations give 18 rows; busy holds when the operation writes or the
    // lock blocks reads, so "reading, ListMovies" expects success and "reading, AppendMovie" or
    // "committing, FetchMovie" expect SQLITE_BUSY.
    for (const auto& lock : locks)
        for (const auto& operation : operations)
            QTest::addRow("%s, %s", lock.lock, operation.operation)
                << QString::fromLatin1(lock.sql) << QString::fromLatin1(operation.operation)
                << (operation.writes || lock.readsBlocked);
}

void CatalogEditsTest::lockedCatalogFailsAfterWaiting()
{
    QFETCH(QString, lock);
    QFETCH(QString, operation);
    QFETCH(bool, busy);
    seed({QStringLiteral("英雄"), QStringLiteral("活着")});
    // A 50 ms wait keeps each of the busy rows short while still going through the store's
    // waiting.
    CatalogConnection& catalog = open(50ms);
    // Taken before the other connection begins, so it holds no change of the "writing" lock's
    // UPDATE.
    const QList<QStringList> before = m_raw->rows(QString::fromLatin1(WholeTable));

    RawCatalog other(catalogPath());
    // The lock SQL begins a transaction without ending it, so the lock stays held until the
    // ROLLBACK below.
    other.exec(lock);

    // The lambda is called twice, once under the lock and once after it, running the same
    // operation with the same record.
    const auto run = [&]() -> std::optional<Failure> {
        const MovieRecord record = movie(QStringLiteral("动作"), QStringLiteral("新片"));
        if (operation == QLatin1String("ListMovies")) {
            const auto done = ListMovies(catalog);
            return done ? std::nullopt : std::optional(done.failure());
        }
        if (operation == QLatin1String("ListTypes")) {
            const auto done = ListTypes(catalog);
            return done ? std::nullopt : std::optional(done.failure());
        }
        if (operation == QLatin1String("FetchMovie")) {
            const auto done = FetchMovie(catalog, 1);
            return done ? std::nullopt : std::optional(done.failure());
        }
        if (operation == QLatin1String("AppendMovie")) {
            const auto done = AppendMovie(catalog, record);
            return done ? std::nullopt : std::optional(done.failure());
        }
        if (operation == QLatin1String("OverwriteMovie")) {
            const auto done = OverwriteMovie(catalog, 1, record);
            return done ? std::nullopt : std::optional(done.failure());
        }
        const auto done = RemoveMovie(catalog, 1);
        return done ? std::nullopt : std::optional(done.failure());
    };

    const std::optional<Failure> failure = run();
    QCOMPARE(failure.has_value(), busy);
    if (busy) {
        QCOMPARE(failure->number, int(SQLITE_BUSY));
        QVERIFY(!failure->description.isEmpty());
    }
    // ROLLBACK also undoes the "writing" lock's UPDATE of the note, so the table is back to the
    // snapshot.
    other.exec(QStringLiteral("ROLLBACK"));
    // Every write operation is busy here, so the non-busy rows are reads, which do not change the
    // table.
    if (busy)
        QCOMPARE(m_raw->rows(QString::fromLatin1(WholeTable)), before);

    // Once the other program is done, the same operation goes through.
    QVERIFY(!run().has_value());
}

void CatalogEditsTest::releasedLockLetsWriteThrough()
{
    seed({QStringLiteral("英雄")});
    // Ten seconds is far longer than the 300 ms the other thread holds the lock, so the append
    // waits rather than fails.
    CatalogConnection& catalog = open(10s);

    // Another program holds the file for a moment, then lets go: the write
    // waits for it instead of failing.
    std::promise<void> locked;
    // The thread opens its own connection to the file and signals through the promise once BEGIN
    // EXCLUSIVE has succeeded.
    std::thread other([path = catalogPath(), &locked] {
        RawCatalog raw(path);
        raw.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        locked.set_value();
        std::this_thread::sleep_for(300ms);
        raw.exec(QStringLiteral("COMMIT"));
    });
    // Waiting here makes the append start only while the lock is held; without it the append could
    // run first and the test would prove nothing.
    locked.get_future().wait();
    const auto appended = AppendMovie(catalog, movie(QStringLiteral("动作"), QStringLiteral("新片")));
    // Joined before the checks, since a failing QVERIFY returns early and destroying a joinable
    // std::thread calls std::terminate.
    other.join();
    QVERIFY2(appended.ok(), qPrintable(appended ? QString() : appended.failure().description));
    QCOMPARE(columnIn(*m_raw, "name"), (QStringList{"英雄", "新片"}));
}

// A QCoreApplication is enough; the tests open no windows.
QTEST_GUILESS_MAIN(CatalogEditsTest)
#include "tst_catalog_edits.moc"
