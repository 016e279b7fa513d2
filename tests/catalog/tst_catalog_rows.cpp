// Whole rows by row id, transactions over several statements, and backups:
// the catalog calls that copying, undoing and importing build on.
#include "catalog/CatalogSnapshot.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "catalog/CatalogTransaction.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/catalog/TestMovies.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// A table another program made: an extra column of each storage class, a
// declared integer key that is the row id, and gaps in the row ids.
constexpr char ForeignTable[] =
    "CREATE TABLE mov (id INTEGER PRIMARY KEY, type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT,"
    " note TEXT, hits INTEGER DEFAULT 7, cover BLOB, score REAL, memo);"
    "INSERT INTO mov VALUES (10, '动作', 'u1', '英雄', NULL, 'p1', '2004-01-01', 'n1', 120, x'00FF41', 8.5, 'a');"
    "INSERT INTO mov VALUES (12, '剧情', 'u2', '活着', 'm2', 'p2', '2004-02-02', 'n2', NULL, NULL, NULL, CAST(x'C3' AS TEXT));"
    "INSERT INTO mov VALUES (30, '喜剧', 'u3', '大话西游', 'm3', 'p3', '2004-03-03', 'n3', 3, x'', -1, 42);";

// The column names in declared order, as ReadAllRows and CatalogColumns report them; values[i] of
// a StoredRow belongs to column i, so values[4] is man, values[8] hits, values[9] cover,
// values[10] score and values[11] memo.
const QStringList ForeignColumns{"id", "type", "ul", "name", "man", "page", "date", "note", "hits", "cover", "score",
                                 "memo"};

// Builds a Text value straight from bytes rather than from a QString, so that bytes that are not
// UTF-8, like the lone 0xC3 stored in row 12's memo, can be compared exactly as stored.
StoredValue text(const char* utf8)
{
    return StoredValue{StoredValue::Type::Text, 0, 0, QByteArray(utf8)};
}

StoredValue real(double value)
{
    return StoredValue{StoredValue::Type::Real, 0, value, {}};
}

} // namespace

// Each test starts from a fresh ForeignTable catalog laid down by init. The code under test
// reaches it through the connection from open(), while m_raw reads and writes the same file
// directly to check what was really stored.
class CatalogRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readAllRowsKeepsEveryValue();
    void appendRowsAddsAllOrNone_data();
    void appendRowsAddsAllOrNone();
    void appendRowsKeepsRowIds();
    void rowByIdIsFetchedUpdatedAndRemoved();
    void updateChangesOnlyNamedColumns();
    void transactionRollsBackUnlessCommitted();
    void nestedTransactionIsASavepoint();
    void backupIsACompleteCopy();
    void backupNeverReplacesAFile();

private:
    QString catalogPath() const { return QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")); }
    CatalogConnection& open();
    // Each row leads with its row id, so its indices are one past those of ForeignColumns. Tests
    // take it before a failing call and compare it afterwards, so any partial change would show.
    QList<QStringList> whole() { return m_raw->rows(QStringLiteral("SELECT rowid, * FROM mov ORDER BY rowid")); }

    QTemporaryDir m_folder;
    std::unique_ptr<RawCatalog> m_raw;
    std::optional<CatalogConnection> m_catalog;
};

void CatalogRowsTest::init()
{
    // The pattern matches everything, so any Qt warning printed during a test fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The whole folder is cleared, not just the catalog file, so that backups or files left by an
    // earlier test cannot upset the entryList comparisons of the backup tests.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
    m_raw = std::make_unique<RawCatalog>(catalogPath());
    m_raw->exec(QString::fromUtf8(ForeignTable));
}

void CatalogRowsTest::cleanup()
{
    // The connection is closed before the raw handle, and both before the next init clears the
    // folder.
    m_catalog.reset();
    m_raw.reset();
}

CatalogConnection& CatalogRowsTest::open()
{
    auto opened = OpenCatalog(m_folder.path());
    // Every later step needs the connection, so a failed open stops the run here.
    if (!opened)
        qFatal("open: %s", qPrintable(opened.failure().description));
    m_catalog = std::move(opened).value();
    return *m_catalog;
}

void CatalogRowsTest::readAllRowsKeepsEveryValue()
{
    const CatalogConnection& catalog = open();
    const Result<StoredRows> all = ReadAllRows(catalog);
    QVERIFY(all.ok());
    QCOMPARE(all.value().columns, ForeignColumns);
    QCOMPARE(CatalogColumns(catalog).value(), ForeignColumns);
    QCOMPARE(all.value().rows.size(), 3u);

    const StoredRow& first = all.value().rows[0];
    // Row ids come from the declared integer key, with their gaps kept: 10, 12 and 30.
    QCOMPARE(first.rowid, 10);
    QCOMPARE(first.values[4], StoredValue::null());
    QCOMPARE(first.values[8], StoredValue::number(120));
    QCOMPARE(first.values[9], StoredValue::blob(QByteArray("\x00\xff\x41", 3)));
    QCOMPARE(first.values[10], real(8.5));
    // Bytes that are not UTF-8 come back as they are stored.
    QCOMPARE(all.value().rows[1].values[11], text("\xc3"));
    QCOMPARE(all.value().rows[2].rowid, 30);
    // x'' is an empty blob, which stays a blob rather than becoming NULL.
    QCOMPARE(all.value().rows[2].values[9], StoredValue::blob(QByteArray()));
    // memo has no declared type, so the literal 42 stays an integer instead of being turned into
    // text.
    QCOMPARE(all.value().rows[2].values[11], StoredValue::number(42));

    // Stopping early reads no further.
    int seen = 0;
    // The callback returns whether to go on: ++seen < 2 is true after the first row and false
    // after the second, so seen ends at 2 of the 3 rows.
    QVERIFY(ForEachRow(catalog, [&](const QStringList&, const StoredRow&) { return ++seen < 2; }).ok());
    QCOMPARE(seen, 2);
}

void CatalogRowsTest::appendRowsAddsAllOrNone_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("number"); // 0: all rows are added

    QTest::newRow("all rows added") << QString() << 0;
    QTest::newRow("second row refused by a constraint")
        << QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON mov WHEN new.name = '第二' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        << int(SQLITE_CONSTRAINT);
    // RAISE(IGNORE) makes SQLite skip the insert without an error, yet SQLITE_CONSTRAINT is
    // expected: a row that silently goes unadded must fail the whole append.
    QTest::newRow("second row dropped by a trigger")
        << QStringLiteral("CREATE TRIGGER drop_it BEFORE INSERT ON mov WHEN new.name = '第二' "
                          "BEGIN SELECT RAISE(IGNORE); END")
        << int(SQLITE_CONSTRAINT);
}

void CatalogRowsTest::appendRowsAddsAllOrNone()
{
    QFETCH(QString, schema);
    QFETCH(int, number);
    // The trigger is laid down through the raw handle before open, so it already exists when the
    // connection is made.
    if (!schema.isEmpty())
        m_raw->exec(schema);
    CatalogConnection& catalog = open();
    const QList<QStringList> before = whole();

    const QStringList columns{"name", "hits", "cover"};
    // The row ids given here are 0. Without RowIds::Keep they are ignored, and the new rows take
    // the ids after the highest one, 30, giving 31, 32 and 33.
    const std::vector<StoredRow> rows{{0, {StoredValue::text(QStringLiteral("第一")), StoredValue::number(1), StoredValue::null()}},
                                      {0, {StoredValue::text(QStringLiteral("第二")), StoredValue::null(), StoredValue::blob("\x01")}},
                                      {0, {StoredValue::text(QStringLiteral("第三")), StoredValue::number(3), StoredValue::null()}}};
    const Result<std::vector<qint64>> added = AppendRows(catalog, columns, rows);
    if (number != 0) {
        QVERIFY(!added.ok());
        QCOMPARE(added.failure().number, number);
        QVERIFY(added.failure().description.contains(catalogPath()));
        // A refused second row also undoes the first, already inserted, so the table is exactly as
        // before.
        QCOMPARE(whole(), before);
        return;
    }
    QVERIFY2(added.ok(), qPrintable(added ? QString() : added.failure().description));
    QCOMPARE(added.value(), (std::vector<qint64>{31, 32, 33}));
    // The explicit NULL for hits overrides its DEFAULT 7. memo, not named, stays NULL. quote()
    // separates a NULL cover from the blob X'01'.
    QCOMPARE(m_raw->rows(QStringLiteral("SELECT id, name, hits, quote(cover), memo FROM mov WHERE id > 30")),
             (QList<QStringList>{{"31", "第一", "1", "NULL", "<NULL>"},
                                 {"32", "第二", "<NULL>", "X'01'", "<NULL>"},
                                 {"33", "第三", "3", "NULL", "<NULL>"}}));
}

void CatalogRowsTest::appendRowsKeepsRowIds()
{
    CatalogConnection& catalog = open();
    const StoredRows all = ReadAllRows(catalog).value();
    const QList<QStringList> before = whole();
    // Removed and put back: the same rows, in the same places.
    const StoredRow removed = all.rows[1];
    QCOMPARE(RemoveRow(catalog, removed.rowid).value(), WriteOutcome::Done);
    // The declared key is the row id; it is left out so that it is not set twice.
    const QStringList columns = all.columns.mid(1);
    StoredRow back{removed.rowid, std::vector<StoredValue>(removed.values.begin() + 1, removed.values.end())};
    // RowIds::Keep inserts with the row's own id, 12, so it lands again in the gap between 10 and
    // 30.
    const auto restored = AppendRows(catalog, columns, {back}, RowIds::Keep);
    QVERIFY2(restored.ok(), qPrintable(restored ? QString() : restored.failure().description));
    QCOMPARE(restored.value(), std::vector<qint64>{12});
    QCOMPARE(whole(), before);

    // A row id that is taken fails the whole append.
    const auto clash = AppendRows(catalog, columns, {back}, RowIds::Keep);
    QVERIFY(!clash.ok());
    QCOMPARE(clash.failure().number, int(SQLITE_CONSTRAINT));
    QCOMPARE(whole(), before);
}

void CatalogRowsTest::rowByIdIsFetchedUpdatedAndRemoved()
{
    CatalogConnection& catalog = open();
    const auto fetched = FetchRow(catalog, 12);
    QVERIFY(fetched.ok() && fetched.value());
    QCOMPARE(fetched.value()->rowid, 12);
    QCOMPARE(fetched.value()->values[3], StoredValue::text(QStringLiteral("活着")));
    // Row id 11 lies in a gap: the fetch succeeds with no row rather than failing.
    QCOMPARE(FetchRow(catalog, 11).value(), std::nullopt);

    const QList<QStringList> before = whole();
    // A miss is reported as NotFound by both the update and the remove, and neither touches the
    // table.
    QCOMPARE(UpdateRow(catalog, 11, {{QStringLiteral("name"), StoredValue::text(QStringLiteral("x"))}}).value(),
             WriteOutcome::NotFound);
    QCOMPARE(RemoveRow(catalog, 11).value(), WriteOutcome::NotFound);
    QCOMPARE(whole(), before);

    QCOMPARE(RemoveRow(catalog, 12).value(), WriteOutcome::Done);
    // changes() counts the rows affected by the last write: here the one removed row.
    QCOMPARE(catalog.changes(), 1);
    QCOMPARE(m_raw->rows(QStringLiteral("SELECT id FROM mov ORDER BY id")), (QList<QStringList>{{"10"}, {"30"}}));
}

void CatalogRowsTest::updateChangesOnlyNamedColumns()
{
    CatalogConnection& catalog = open();
    const QList<QStringList> before = whole();
    const QString blobBefore = m_raw->single(QStringLiteral("SELECT quote(cover) FROM mov WHERE id = 10"));

    // Column names are only ever names, whatever they hold.
    const auto badName = UpdateRow(catalog, 10, {{QStringLiteral("name\" = 'x', \"note"), StoredValue::null()}});
    QVERIFY(!badName.ok());
    QCOMPARE(whole(), before);

    const auto updated = UpdateRow(catalog, 10,
                                   {{QStringLiteral("man"), StoredValue::text(QStringLiteral("李连杰"))},
                                    {QStringLiteral("score"), StoredValue::null()}});
    QCOMPARE(updated.value(), WriteOutcome::Done);
    QList<QStringList> expected = before;
    // Indices are shifted by the leading row id: [5] is man and [11] is score.
    expected[0][5] = QStringLiteral("李连杰");
    expected[0][11] = QStringLiteral("<NULL>");
    QCOMPARE(whole(), expected);
    // cover was not named, so its blob must come back byte for byte, compared through quote().
    QCOMPARE(m_raw->single(QStringLiteral("SELECT quote(cover) FROM mov WHERE id = 10")), blobBefore);

    // A trigger that keeps the row as it was is told apart from a miss.
    m_raw->exec(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON mov BEGIN SELECT RAISE(IGNORE); END"));
    QCOMPARE(UpdateRow(catalog, 10, {{QStringLiteral("man"), StoredValue::null()}}).value(),
             WriteOutcome::NoRowChanged);
    QCOMPARE(whole(), expected);
}

void CatalogRowsTest::transactionRollsBackUnlessCommitted()
{
    CatalogConnection& catalog = open();
    const QList<QStringList> before = whole();
    {
        // The transaction ends with this block without a Commit, and both changes must be rolled
        // back.
        auto transaction = CatalogTransaction::Begin(catalog);
        QVERIFY(transaction.ok());
        QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("动作"), QStringLiteral("新片"))).value(), WriteOutcome::Done);
        QCOMPARE(RemoveMovie(catalog, 10).value(), WriteOutcome::Done);
        // Another program sees nothing of it yet.
        QCOMPARE(readRows(catalogPath(), QStringLiteral("SELECT count(*) FROM mov")), QList<QStringList>{{"3"}});
    }
    QCOMPARE(whole(), before);
    // After the rollback no lock remains, so an exclusive transaction from another connection
    // succeeds.
    QCOMPARE(m_raw->tryExec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")), SQLITE_OK);

    auto transaction = CatalogTransaction::Begin(catalog);
    QVERIFY(transaction.ok());
    QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("动作"), QStringLiteral("新片"))).value(), WriteOutcome::Done);
    QCOMPARE(RemoveMovie(catalog, 10).value(), WriteOutcome::Done);
    QVERIFY(transaction.value().Commit().ok());
    QCOMPARE(m_raw->rows(QStringLiteral("SELECT name FROM mov ORDER BY rowid")),
             (QList<QStringList>{{"活着"}, {"大话西游"}, {"新片"}}));
    // The transaction is already committed, so committing it a second time fails with
    // SQLITE_MISUSE.
    QCOMPARE(transaction.value().Commit().failure().number, int(SQLITE_MISUSE));
}

void CatalogRowsTest::nestedTransactionIsASavepoint()
{
    CatalogConnection& catalog = open();
    auto outer = CatalogTransaction::Begin(catalog);
    QVERIFY(outer.ok());
    QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("动作"), QStringLiteral("留下"))).value(), WriteOutcome::Done);
    {
        // A Begin inside an open transaction is a savepoint. Leaving this block without a Commit
        // undoes only 撤回, not 留下.
        auto inner = CatalogTransaction::Begin(catalog);
        QVERIFY(inner.ok());
        QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("动作"), QStringLiteral("撤回"))).value(), WriteOutcome::Done);
    }
    // AppendRows inside the caller's transaction: its failure undoes only itself.
    QVERIFY(!AppendRows(catalog, {QStringLiteral("id")}, {{0, {StoredValue::number(10)}}}).ok());
    QVERIFY(outer.value().Commit().ok());
    QCOMPARE(m_raw->rows(QStringLiteral("SELECT name FROM mov ORDER BY rowid")),
             (QList<QStringList>{{"英雄"}, {"活着"}, {"大话西游"}, {"留下"}}));
}

void CatalogRowsTest::backupIsACompleteCopy()
{
    const CatalogConnection& catalog = open();
    // The target name holds a space and non-Latin characters, so the path must be passed through
    // unaltered.
    const QString target = QDir(m_folder.path()).filePath(QStringLiteral("备份 1.mdb"));
    const Status backedUp = BackupCatalog(catalog, target);
    QVERIFY2(backedUp.ok(), qPrintable(backedUp ? QString() : backedUp.failure().description));
    QCOMPARE(RawCatalog(target).rows(QStringLiteral("SELECT rowid, * FROM mov ORDER BY rowid")), whole());
    QCOMPARE(RawCatalog(target).single(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Only the two catalog files may remain: the backup must leave no journal or temporary file
    // behind.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("tarvio.mdb"), QStringLiteral("备份 1.mdb")}));
}

void CatalogRowsTest::backupNeverReplacesAFile()
{
    const CatalogConnection& catalog = open();
    const QString target = QDir(m_folder.path()).filePath(QStringLiteral("old.mdb"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Known contents, so that a later comparison shows whether the backup touched the file.
        file.write("the operator's own file");
    }
    const Status backedUp = BackupCatalog(catalog, target);
    QVERIFY(!backedUp.ok());
    // The existing file makes the backup fail with EEXIST, and the message names the path.
    QCOMPARE(backedUp.failure().number, EEXIST);
    QVERIFY(backedUp.failure().description.contains(target));
    QCOMPARE(fileBytes(target), QByteArray("the operator's own file"));
    // Besides leaving old.mdb unchanged, the backup must not have written a file under some other
    // name.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("old.mdb"), QStringLiteral("tarvio.mdb")}));
}

QTEST_GUILESS_MAIN(CatalogRowsTest)
#include "tst_catalog_rows.moc"
