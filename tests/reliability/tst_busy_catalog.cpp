// The store's writes while another program holds the catalog busy: they wait
// a bounded time, fail with SQLite's busy error, change nothing, leave no lock
// behind, and succeed once the other program lets go.

#include "tests/reliability/CatalogLocker.h"
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sqlite3.h>

#include <chrono>

using namespace selvaro;
using selvaro::testing::CatalogLocker;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds BusyTimeout = 300ms;

MovieRecord movie(const QString& title)
{
    return MovieRecord{QStringLiteral("动作"), QStringLiteral("\\\\srv\\mov\\%1.avi").arg(title), title,
                       QStringLiteral("演员"), QStringLiteral("\\\\srv\\pic\\%1.jpg").arg(title),
                       QStringLiteral("2024-06-01"), QStringLiteral("简介")};
}

const QString First = QStringLiteral("第一部");
const QString Second = QStringLiteral("第二部");
// Their rows: they are the catalog's first two.
constexpr qint64 FirstRow = 1;
constexpr qint64 SecondRow = 2;
const QString Saved = QStringLiteral("新的一部");

// The table as another program sees it, read without waiting for any lock:
// a write that failed must not keep the catalog locked.
bool readRows(const QString& file, std::vector<MovieRecord>& rows, QString& error)
{
    rows.clear();
    const QList<QStringList> texts = selvaro::test::readRows(
        file, QStringLiteral("SELECT type, ul, name, man, page, date, note FROM mov ORDER BY rowid"), &error);
    for (const QStringList& row : texts)
        rows.push_back({row[0], row[1], row[2], row[3], row[4], row[5], row[6]});
    return error.isEmpty();
}

// Runs one of the store's writes; an overwrite or removal must find its movie.
Status runWrite(CatalogConnection& catalog, const QString& which)
{
    const auto found = [](const Result<WriteOutcome>& result) -> Status {
        if (!result)
            return result.failure();
        if (result.value() != WriteOutcome::Done)
            return Failure{0, QStringLiteral("the movie was not written")};
        return Succeeded();
    };
    if (which == QLatin1String("append"))
        return found(AppendMovie(catalog, movie(Saved)));
    if (which == QLatin1String("overwrite"))
        return found(OverwriteMovie(catalog, SecondRow, movie(Saved)));
    return found(RemoveMovie(catalog, FirstRow));
}

std::vector<MovieRecord> expectedAfter(const QString& which)
{
    if (which == QLatin1String("append"))
        return {movie(First), movie(Second), movie(Saved)};
    if (which == QLatin1String("overwrite"))
        return {movie(First), movie(Saved)};
    return {movie(Second)};
}

} // namespace

class BusyCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeWhileBusy_data();
    void writeWhileBusy();
    void readWhileBusy_data();
    void readWhileBusy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Each case starts from a catalog of two movies.
void BusyCatalogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = QDir(m_dir->path()).filePath(QString::fromLatin1(CatalogFileName));
    Result<CatalogConnection> catalog = OpenCatalog(m_dir->path(), BusyTimeout);
    QVERIFY(catalog);
    QCOMPARE(AppendMovie(catalog.value(), movie(First)).value(), WriteOutcome::Done);
    QCOMPARE(AppendMovie(catalog.value(), movie(Second)).value(), WriteOutcome::Done);
}

void BusyCatalogTest::writeWhileBusy_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("write");

    for (const char* lock : {"reader", "writer"}) {
        for (const char* write : {"append", "overwrite", "remove"})
            QTest::addRow("%s holds it, %s", lock, write) << QString::fromLatin1(lock) << QString::fromLatin1(write);
    }
}

void BusyCatalogTest::writeWhileBusy()
{
    QFETCH(QString, lock);
    QFETCH(QString, write);

    // The editor's connection is open before the other program takes its lock.
    Result<CatalogConnection> catalog = OpenCatalog(m_dir->path(), BusyTimeout);
    QVERIFY(catalog);
    std::vector<MovieRecord> before;
    QString error;
    QVERIFY2(readRows(m_file, before, error), qPrintable(error));

    CatalogLocker locker(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(locker.start(m_file, lock), qPrintable(locker.errors()));

    QElapsedTimer waited;
    waited.start();
    const Status refused = runWrite(catalog.value(), write);
    const qint64 elapsed = waited.elapsed();
    QVERIFY2(!refused, "the write went through although the catalog was locked");
    QCOMPARE(refused.failure().number & 0xff, SQLITE_BUSY);
    QVERIFY(!refused.failure().description.isEmpty());
    // It gave the other program its time before giving up.
    QVERIFY2(elapsed >= BusyTimeout.count() * 9 / 10, qPrintable(QStringLiteral("failed after %1 ms").arg(elapsed)));

    // The failed write holds no lock and changed nothing; the editor's
    // connection still reads.
    std::vector<MovieRecord> during;
    QVERIFY2(readRows(m_file, during, error), qPrintable(QStringLiteral("catalog left locked: ") + error));
    QVERIFY(during == before);
    const Result<std::optional<MovieRecord>> fetched = FetchMovie(catalog.value(), FirstRow);
    QVERIFY(fetched);
    QVERIFY(fetched.value() == movie(First));

    QVERIFY2(locker.release(), qPrintable(locker.errors()));
    std::vector<MovieRecord> released;
    QVERIFY2(readRows(m_file, released, error), qPrintable(error));
    QVERIFY(released == before);

    // The same write on the same connection now goes through.
    const Status retried = runWrite(catalog.value(), write);
    QVERIFY2(retried, qPrintable(retried ? QString() : retried.failure().description));
    std::vector<MovieRecord> after;
    QVERIFY2(readRows(m_file, after, error), qPrintable(error));
    QVERIFY(after == expectedAfter(write));
}

void BusyCatalogTest::readWhileBusy_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("reader holds it") << QStringLiteral("reader");
    QTest::newRow("writer holds it") << QStringLiteral("writer");
}

// A refresh while the media server reads or writes: the catalog opens and
// lists without waiting for the other program.
void BusyCatalogTest::readWhileBusy()
{
    QFETCH(QString, lock);

    CatalogLocker locker(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(locker.start(m_file, lock), qPrintable(locker.errors()));

    const Result<CatalogConnection> catalog = OpenCatalog(m_dir->path(), BusyTimeout);
    QVERIFY2(catalog, qPrintable(catalog ? QString() : catalog.failure().description));
    const Result<std::vector<MovieSummary>> listing = ListMovies(catalog.value());
    QVERIFY2(listing, qPrintable(listing ? QString() : listing.failure().description));
    QCOMPARE(listing.value().size(), size_t(2));
    const Result<std::optional<MovieRecord>> fetched = FetchMovie(catalog.value(), SecondRow);
    QVERIFY(fetched);
    QVERIFY(fetched.value() == movie(Second));

    QVERIFY2(locker.release(), qPrintable(locker.errors()));
}

QTEST_GUILESS_MAIN(BusyCatalogTest)
#include "tst_busy_catalog.moc"
