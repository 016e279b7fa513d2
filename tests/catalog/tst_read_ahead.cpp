// Reading the catalog file ahead in large blocks: what is read must be what
// the file holds, however it was changed and by whom, across blocks, short
// last blocks and pages that overflow.
#include "catalog/CatalogStore.h"
#include "catalog/MovieListing.h"
#include "tests/catalog/RawCatalog.h"
#include "catalog/ReadAhead.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace selvaro;
using namespace selvaro::test;

class ReadAheadTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listingReadsWhatTheFileHolds_data();
    void listingReadsWhatTheFileHolds();
    void nothingReadAheadOutlivesAChange_data();
    void nothingReadAheadOutlivesAChange();

private:
    QString filePath() const { return QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")); }
    // Movies of varied lengths, every 97th with a synopsis that spills
    // over several pages.
    void fill(RawCatalog& raw, int movies);

    QTemporaryDir m_folder;
};

void ReadAheadTest::init()
{
    QFile::remove(filePath());
    QFile::remove(filePath() + QStringLiteral("-wal"));
    QFile::remove(filePath() + QStringLiteral("-shm"));
}

void ReadAheadTest::cleanup()
{
    init();
}

void ReadAheadTest::fill(RawCatalog& raw, int movies)
{
    raw.exec(QStringLiteral("BEGIN"));
    for (int movie = 0; movie < movies; ++movie)
        raw.insert({QStringLiteral("类%1").arg(movie % 7), QStringLiteral("片名%1").arg(movie), QStringLiteral("第%1号片名").arg(movie),
                    QStringLiteral("演员%1").repeated(1 + movie % 11), QString(), QStringLiteral("2020-01-%1").arg(1 + movie % 28),
                    QStringLiteral("简介").repeated(movie % 97 == 0 ? 6000 : 1 + movie % 300)});
    raw.exec(QStringLiteral("COMMIT"));
}

// By row id: title, type, date, actors.
QMap<qint64, QStringList> Listed(const MovieListing& listing)
{
    QMap<qint64, QStringList> movies;
    for (std::size_t movie = 0; movie < listing.Size(); ++movie)
        movies.insert(listing.RowId(movie), {listing.Title(movie).toString(), listing.Type(movie).toString(),
                                             listing.Date(movie).toString(), listing.Actors(movie).toString()});
    return movies;
}

QMap<qint64, QStringList> InFile(RawCatalog& raw)
{
    QMap<qint64, QStringList> movies;
    for (const QStringList& row : raw.rows(QStringLiteral("SELECT rowid, name, type, date, man FROM mov")))
        movies.insert(row[0].toLongLong(), row.mid(1));
    return movies;
}

void ReadAheadTest::listingReadsWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("movies");

    QTest::newRow("one movie") << QStringLiteral("delete") << 1;
    QTest::newRow("many blocks, the last one short") << QStringLiteral("delete") << 4000;
    QTest::newRow("write-ahead log") << QStringLiteral("wal") << 4000;
}

// Listed, changed by another program (in WAL mode, written back into the
// file by a checkpoint), listed again on the same connection.
void ReadAheadTest::listingReadsWhatTheFileHolds()
{
    QFETCH(QString, journal);
    QFETCH(int, movies);

    RawCatalog raw(filePath());
    raw.exec(QString::fromLatin1(MovTable));
    raw.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journal));
    fill(raw, movies);
    const auto opened = OpenCatalog(m_folder.path());
    QVERIFY(opened.ok());

    const auto first = ReadListing(opened.value());
    QVERIFY(first.ok());
    QCOMPARE(Listed(*first.value()), InFile(raw));

    raw.exec(QStringLiteral("UPDATE mov SET name = name || '（新）', man = '换了' WHERE rowid % 3 = 0; "
                            "DELETE FROM mov WHERE rowid % 5 = 0"));
    fill(raw, 50);
    if (journal == QStringLiteral("wal"))
        raw.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const auto second = ReadListing(opened.value());
    QVERIFY(second.ok());
    QCOMPARE(Listed(*second.value()), InFile(raw));
}

void ReadAheadTest::nothingReadAheadOutlivesAChange_data()
{
    QTest::addColumn<bool>("sameConnection");
    QTest::addColumn<int>("movies");

    // A file smaller than a block is read ahead whole, its header with it.
    QTest::newRow("another program writes, small file") << false << 60;
    QTest::newRow("another program writes, many blocks") << false << 3000;
    QTest::newRow("the reading connection writes, small file") << true << 60;
    QTest::newRow("the reading connection writes, many blocks") << true << 3000;
}

// Reading ahead stays on across two statements, with a change between them:
// the second must read the file as it now is, its header (the change
// counter) included, not blocks read for the first.
void ReadAheadTest::nothingReadAheadOutlivesAChange()
{
    QFETCH(bool, sameConnection);
    QFETCH(int, movies);

    {
        RawCatalog raw(filePath());
        raw.exec(QString::fromLatin1(MovTable));
        fill(raw, movies);
    }
    sqlite3* handle = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(filePath()).constData(), &handle, SQLITE_OPEN_READWRITE,
                             ReadAheadLayerName()),
             SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(handle, sqlite3_close);
    // A small page cache: pages are read from the file again, not kept.
    QCOMPARE(sqlite3_exec(handle, "PRAGMA cache_size = 10", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto names = [&] {
        QStringList read;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "SELECT name FROM mov ORDER BY rowid", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            read.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        return read;
    };

    const ReadAhead ahead(handle);
    QCOMPARE(names().size(), movies);
    const char* change = "UPDATE mov SET name = 'changed ' || rowid WHERE rowid % 2 = 0";
    if (sameConnection) {
        QCOMPARE(sqlite3_exec(handle, change, nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        RawCatalog other(filePath());
        other.exec(QString::fromLatin1(change));
    }
    RawCatalog check(filePath());
    QStringList expected;
    for (const QStringList& row : check.rows(QStringLiteral("SELECT name FROM mov ORDER BY rowid")))
        expected.append(row[0]);
    QCOMPARE(names(), expected);
}

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "tst_read_ahead.moc"
