// Catalogs that another program made or holds: columns that hide the row id,
// tables without one, triggers that drop writes, titles that start with a
// byte-order mark, files that are not regular files, and files this program
// must not change merely by opening them.
#include "catalog/CatalogStore.h"
#include "catalog/MovieTexts.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/catalog/TestMovies.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;
using namespace std::chrono_literals;

// Qt Test runs each private slot as a test function, feeds a slot with a matching _data slot once
// per row, and calls init before and cleanup after every run. Each test first builds the catalog
// with a raw connection, then opens it through the store.
class ForeignCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void declaredRowidColumnDoesNotHideRowId_data();
    void declaredRowidColumnDoesNotHideRowId();
    void tableWithoutRowIdIsRefused_data();
    void tableWithoutRowIdIsRefused();
    void writeThatChangedNoRowIsReported_data();
    void writeThatChangedNoRowIsReported();
    void titleWithByteOrderMarkRoundTrips();
    void listedTexts_data();
    void listedTexts();
    void specialFileIsRefusedAtOnce_data();
    void specialFileIsRefusedAtOnce();
    void nameIndexOnlyInOwnWritableFile_data();
    void nameIndexOnlyInOwnWritableFile();

private:
    // OpenCatalog is given only the folder. This is the file inside it that raw connections and
    // byte comparisons look at.
    QString catalogPath() const { return QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")); }
    CatalogConnection& open();

    // Lives as long as the test object, so its path is the same for every run. init empties it
    // rather than making a new one.
    QTemporaryDir m_folder;
    // Holds the connection made by open so the reference it returns stays valid. It stays empty
    // until open succeeds.
    std::optional<CatalogConnection> m_catalog;
};

void ForeignCatalogTest::init()
{
    // A pattern that matches everything turns any warning logged during a run into a failure, so
    // the store must stay silent on these foreign files.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Each data row starts from an empty folder: the catalog and any journal or socket file from
    // the previous row go, and mkpath puts the folder back.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

void ForeignCatalogTest::cleanup()
{
    // Closes the store's connection before the next init deletes the file under it.
    m_catalog.reset();
}

CatalogConnection& ForeignCatalogTest::open()
{
    auto opened = OpenCatalog(m_folder.path(), 200ms);
    // A failed open stops the whole program with its description, because callers use the returned
    // reference without checking a result.
    if (!opened)
        qFatal("open: %s", qPrintable(opened.failure().description));
    // Moving the connection into the member keeps it open until cleanup or the next open replaces
    // it.
    m_catalog = std::move(opened).value();
    return *m_catalog;
}

void ForeignCatalogTest::declaredRowidColumnDoesNotHideRowId_data()
{
    QTest::addColumn<QString>("extraColumns"); // declared after the seven texts
    QTest::addColumn<QString>("extraValues");  // of each of the three rows, in table order

    // Values that put the rows in reverse order, make them all equal, or NULL.
    QTest::newRow("rowid, reversed") << "rowid INTEGER" << "3|2|1";
    // With all three values equal, an update or delete keyed on the declared column would hit
    // every row, not one.
    QTest::newRow("rowid, all equal") << "rowid INTEGER" << "7|7|7";
    // A TEXT column holding NULL, so a lookup on it would match nothing.
    QTest::newRow("rowid, NULL") << "rowid TEXT" << "NULL|NULL|NULL";
    // Two of SQLite's three names for the row id are taken by declared columns, so only oid still
    // reaches the real one.
    QTest::newRow("rowid and _rowid_") << "rowid INTEGER, _rowid_ INTEGER" << "3, 3|2, 2|1, 1";
    // SQLite column names ignore case, so these capitals take rowid and oid, and only _rowid_
    // remains.
    QTest::newRow("ROWID and OID in capitals") << "ROWID INTEGER, OID INTEGER" << "5, 5|5, 5|5, 5";
}

void ForeignCatalogTest::declaredRowidColumnDoesNotHideRowId()
{
    QFETCH(QString, extraColumns);
    QFETCH(QString, extraValues);
    {
        RawCatalog raw(catalogPath());
        // The declared columns come after the seven text columns, so the positions of the texts do
        // not move.
        raw.exec(QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT,"
                                " note TEXT, %1)")
                     .arg(extraColumns));
        // Row i's entry is pasted unquoted into the INSERT, so "3, 3" fills two columns.
        const QStringList values = extraValues.split(u'|');
        // The first and third titles are equal, so a change keyed on the title could not tell
        // those rows apart.
        const QStringList titles{"英雄", "活着", "英雄"};
        for (int i = 0; i < 3; ++i)
            raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', '', '%1', 'm', 'p', '2001-01-01', 'row %2', %3)")
                         .arg(titles[i])
                         .arg(i + 1)
                         .arg(values[i]));
    }
    CatalogConnection& catalog = open();
    // A second, raw connection to the same file reads back what the store wrote.
    RawCatalog raw(catalogPath());
    // Notes hold "row 1" to "row 3", so ordering by note gives insertion order whatever the
    // declared column holds.
    const auto notes = [&] { return raw.rows(QStringLiteral("SELECT note, man FROM mov ORDER BY note")); };

    // Table order is the order of the real row ids.
    const auto listed = ListMovies(catalog);
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().size(), 3u);
    QCOMPARE(listed.value()[0].name, QStringLiteral("英雄"));
    QCOMPARE(listed.value()[1].name, QStringLiteral("活着"));
    // The ids come from the list, not from the declared column. In the reversed row that column
    // says 3 for the first row, and fetching 3 would return "row 3" where "row 1" is expected.
    const qint64 first = listed.value()[0].rowid;
    const qint64 second = listed.value()[1].rowid;
    const qint64 third = listed.value()[2].rowid;
    QCOMPARE(FetchMovie(catalog, first).value()->note, QStringLiteral("row 1"));
    QCOMPARE(FetchMovie(catalog, third).value()->note, QStringLiteral("row 3"));

    // One movie changes, not every movie that shares the column's value.
    MovieRecord changed = movie(QStringLiteral("剧情"), QStringLiteral("活着"));
    changed.note = QStringLiteral("row 2");
    changed.man = QStringLiteral("葛优");
    // Overwriting by the second row's id must change only row 2. In the all-equal row, a write
    // keyed on the declared 7 would rewrite the actors of all three.
    QCOMPARE(OverwriteMovie(catalog, second, changed).value(), WriteOutcome::Done);
    QCOMPARE(notes(), (QList<QStringList>{{"row 1", "m"}, {"row 2", "葛优"}, {"row 3", "m"}}));

    // The first of two movies with one title goes, and only it.
    QCOMPARE(RemoveMovie(catalog, first).value(), WriteOutcome::Done);
    QCOMPARE(notes(), (QList<QStringList>{{"row 2", "葛优"}, {"row 3", "m"}}));
    // A removed id fetches as an empty optional, not as a failure.
    QCOMPARE(FetchMovie(catalog, first).value(), std::nullopt);
    QCOMPARE(FetchMovie(catalog, third).value()->note, QStringLiteral("row 3"));
}

void ForeignCatalogTest::tableWithoutRowIdIsRefused_data()
{
    QTest::addColumn<QString>("schema");
    // Text that the failure description must contain.
    QTest::addColumn<QString>("says");

    // A WITHOUT ROWID table has no row id at all, so the store has no key for a movie.
    QTest::newRow("WITHOUT ROWID")
        << "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT PRIMARY KEY, man TEXT, page TEXT, date TEXT, "
           "note TEXT) WITHOUT ROWID"
        << "WITHOUT ROWID";
    // With rowid, _rowid_ and oid all declared, no name is left that reaches the real row id.
    QTest::newRow("every name of the row id declared")
        << "CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, note TEXT, "
           "rowid TEXT, _rowid_ TEXT, oid TEXT)"
        << "rowid、_rowid_ 与 oid";
}

void ForeignCatalogTest::tableWithoutRowIdIsRefused()
{
    QFETCH(QString, schema);
    QFETCH(QString, says);
    {
        RawCatalog raw(catalogPath());
        raw.exec(schema);
        raw.exec(QStringLiteral("INSERT INTO mov (type, name) VALUES ('动作', '英雄')"));
    }
    // Compared after the refusal: opening a refused catalog must not change a single byte.
    const QByteArray before = fileBytes(catalogPath());

    const auto opened = OpenCatalog(m_folder.path(), 200ms);
    QVERIFY(!opened.ok());
    // The refusal is SQLITE_ERROR, with a description naming both the cause and the file path.
    QCOMPARE(opened.failure().number, int(SQLITE_ERROR));
    QVERIFY2(opened.failure().description.contains(says), qPrintable(opened.failure().description));
    QVERIFY(opened.failure().description.contains(catalogPath()));
    QCOMPARE(fileBytes(catalogPath()), before);
}

void ForeignCatalogTest::writeThatChangedNoRowIsReported_data()
{
    QTest::addColumn<QString>("event");
    // event is the trigger's statement type, and operation picks the store call that runs into it.
    // A texts change is an UPDATE too.
    QTest::addColumn<QString>("operation");

    QTest::newRow("append dropped") << "INSERT" << "append";
    QTest::newRow("overwrite dropped") << "UPDATE" << "overwrite";
    QTest::newRow("remove dropped") << "DELETE" << "remove";
    QTest::newRow("texts change dropped") << "UPDATE" << "texts";
}

void ForeignCatalogTest::writeThatChangedNoRowIsReported()
{
    QFETCH(QString, event);
    QFETCH(QString, operation);
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        // This is the only row, so it gets row id 1, which the overwrite, texts and remove calls
        // target.
        raw.insert({QStringLiteral("剧情"), QString(), QStringLiteral("活着"), QString(), QString(), QString(), QString()});
        // The trigger writes elsewhere before it drops the change: "nothing
        // changed" must then hold for the whole file, not only for mov.
        raw.exec(QStringLiteral("CREATE TABLE tried (event TEXT); "
                                "CREATE TRIGGER keep BEFORE %1 ON mov BEGIN "
                                "INSERT INTO tried VALUES ('%1'); SELECT RAISE(IGNORE); END")
                     .arg(event));
    }
    // The trigger is already in place when the store opens the file.
    CatalogConnection& catalog = open();
    const QList<QStringList> before = RawCatalog(catalogPath()).rows(QString::fromLatin1(WholeTable));

    const MovieRecord record = movie(QStringLiteral("动作"), QStringLiteral("新片"));
    // In ChangeMovieTexts the number is a zero-based position among type, ul, name, man, page,
    // date and note; listedTexts confirms this with 6 for note. So 2 here names the title.
    const Result<WriteOutcome> written = operation == QLatin1String("append") ? AppendMovie(catalog, record)
        : operation == QLatin1String("overwrite") ? OverwriteMovie(catalog, 1, record)
        : operation == QLatin1String("texts") ? ChangeMovieTexts(catalog, 1, {MovieText{2, QStringLiteral("新片")}})
                                              : RemoveMovie(catalog, 1);
    // A dropped write is not a failure: the result is ok and carries NoRowChanged instead of Done.
    QVERIFY(written.ok());
    QCOMPARE(written.value(), WriteOutcome::NoRowChanged);
    QCOMPARE(RawCatalog(catalogPath()).rows(QString::fromLatin1(WholeTable)), before);
    // An empty tried shows that the trigger's own insert was undone together with the call.
    QCOMPARE(RawCatalog(catalogPath()).rows(QStringLiteral("SELECT * FROM tried")), QList<QStringList>{});
}

void ForeignCatalogTest::listedTexts_data()
{
    QTest::addColumn<QString>("hex"); // the stored bytes of title and actors
    QTest::newRow("Chinese") << QString::fromLatin1(QStringLiteral("英雄").toUtf8().toHex());
    QTest::newRow("outside the plane") << QStringLiteral("F0A08080E4B880");
    QTest::newRow("byte-order mark first and inside") << QStringLiteral("EFBBBF41EFBBBF42");
    // 5000 copies of U+4E00 at three UTF-8 bytes each give 15000 stored bytes, or 30000 hex
    // digits.
    QTest::newRow("long text") << QString::fromLatin1(QString(5000, QChar(0x4E00)).toUtf8().toHex());
    QTest::newRow("lone continuation byte") << QStringLiteral("41804243");
    QTest::newRow("cut sequence at the end") << QStringLiteral("E88BB1E99B");
    QTest::newRow("overlong and surrogate") << QStringLiteral("C0AFEDA080");
}

// The list reads a title and its actors as every other read does, whatever
// bytes another program stored: a byte-order mark stays, a broken sequence
// reads as U+FFFD. Each listed movie is fetched and changed by its row, also
// when two hold the same bytes, and the bytes not changed stay.
void ForeignCatalogTest::listedTexts()
{
    QFETCH(QString, hex);
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        // Two rows get identical title and actor bytes and differ only in note. CAST of a blob to
        // TEXT stores the bytes as given, without checking that they are UTF-8.
        for (const char* note : {"row 1", "row 2"})
            raw.exec(QStringLiteral("INSERT INTO mov (type, name, man, date, note) "
                                    "VALUES ('动作', CAST(x'%1' AS TEXT), CAST(x'%1' AS TEXT), '2001', '%2')")
                         .arg(hex, QLatin1String(note)));
    }
    CatalogConnection& catalog = open();
    const auto listed = ListMovies(catalog);
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().size(), std::size_t(2));
    // The list is in row id order, so back() is the row whose note is "row 2".
    const MovieSummary& movie = listed.value().back();
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // QString::fromUtf8 drops a leading byte-order mark; the catalog keeps it.
    const QString expected = (bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("\uFEFF") : QString()) + QString::fromUtf8(bytes);
    QCOMPARE(movie.name, expected);
    QCOMPARE(movie.man, expected);
    // Fetching by the listed id must reach row 2, although row 1 holds the same bytes.
    const auto fetched = FetchMovie(catalog, movie.rowid);
    QVERIFY(fetched.ok() && fetched.value());
    QCOMPARE(fetched.value()->man, movie.man);
    QCOMPARE(fetched.value()->note, QStringLiteral("row 2"));

    // Only note, at position 6, changes.
    QCOMPARE(ChangeMovieTexts(catalog, movie.rowid, {MovieText{6, QStringLiteral("改了")}}).value(), WriteOutcome::Done);
    // SQLite's hex() writes upper-case digits, so the expected text is upper-cased too.
    const QString stored = QString::fromLatin1(bytes.toHex().toUpper());
    // Title and actors keep their original bytes in both rows. Writing them back from their
    // decoded text would store the bytes of U+FFFD in place of a broken sequence.
    QCOMPARE(RawCatalog(catalogPath()).rows(QStringLiteral("SELECT hex(name), hex(man), note FROM mov ORDER BY rowid")),
             (QList<QStringList>{{stored, stored, "row 1"}, {stored, stored, "改了"}}));
}

void ForeignCatalogTest::titleWithByteOrderMarkRoundTrips()
{
    // U+FEFF comes first, the way the list and fetch present a stored leading mark.
    const QString title = QStringLiteral("\uFEFF英雄");
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        // Row 1 stores the mark's bytes before the title and row 2 the same title without them, so
        // a lookup that ignored the mark would find two rows.
        raw.exec(QStringLiteral("INSERT INTO mov (type, name, note) VALUES ('动作', x'EFBBBF' || '英雄', 'row 1'), "
                                "('动作', '英雄', 'row 2')"));
    }
    CatalogConnection& catalog = open();
    RawCatalog raw(catalogPath());
    const auto storedNames = [&] { return raw.rows(QStringLiteral("SELECT hex(name), note FROM mov ORDER BY rowid")); };
    // The expected stored bytes in hex() form, with and without the leading mark.
    const QString markedHex = QStringLiteral("EFBBBF") + QString::fromLatin1(QStringLiteral("英雄").toUtf8().toHex().toUpper());
    const QString plainHex = QString::fromLatin1(QStringLiteral("英雄").toUtf8().toHex().toUpper());

    QCOMPARE(ListMovies(catalog).value().front().name, title);
    // Row id 1 is the marked row, the first one inserted.
    const auto fetched = FetchMovie(catalog, 1);
    QVERIFY(fetched.ok() && fetched.value());
    QCOMPARE(fetched.value()->name, title);
    QCOMPARE(fetched.value()->note, QStringLiteral("row 1"));

    MovieRecord changed = *fetched.value();
    changed.man = QStringLiteral("李连杰");
    // Writing the fetched record back keeps the mark's bytes in row 1 and leaves the unmarked row
    // 2 alone.
    QCOMPARE(OverwriteMovie(catalog, 1, changed).value(), WriteOutcome::Done);
    QCOMPARE(storedNames(), (QList<QStringList>{{markedHex, "row 1"}, {plainHex, "row 2"}}));
    QCOMPARE(raw.single(QStringLiteral("SELECT man FROM mov WHERE note = 'row 1'")), QStringLiteral("李连杰"));

    QCOMPARE(RemoveMovie(catalog, 1).value(), WriteOutcome::Done);
    QCOMPARE(storedNames(), (QList<QStringList>{{plainHex, "row 2"}}));

    // Appending a title that starts with U+FEFF stores the mark as its three UTF-8 bytes.
    QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("动作"), title)).value(), WriteOutcome::Done);
    // The appended row is the one with the highest row id.
    QCOMPARE(raw.single(QStringLiteral("SELECT hex(name) FROM mov ORDER BY rowid DESC LIMIT 1")), markedHex);
}

void ForeignCatalogTest::specialFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("socket") << "socket";
    // A link at the catalog's name that points to a character device.
    QTest::newRow("link to a device") << "device";
    // A folder where the file should be.
    QTest::newRow("folder") << "folder";
}

void ForeignCatalogTest::specialFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    // The POSIX calls below take the path in the file system's encoding.
    const QByteArray path = QFile::encodeName(catalogPath());
    // Stays -1 unless the socket branch runs, so only a real socket handle is closed later.
    int socketHandle = -1;
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer appears, which is why the open below
        // runs on another thread.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("socket")) {
        socketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must hold the path plus a terminating zero. address is zero-filled, so a copy
        // of at most size minus one bytes stays terminated. A longer path skips the row.
        if (std::size_t(path.size()) >= sizeof(address.sun_path))
            QSKIP("the temporary folder's path is too long for a socket");
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // Binding creates the socket file at the catalog's path.
        QCOMPARE(::bind(socketHandle, static_cast<sockaddr*>(static_cast<void*>(&address)), sizeof(address)), 0);
    } else if (kind == QLatin1String("device")) {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    } else {
        QVERIFY(QDir().mkdir(catalogPath()));
    }

    // Opened off this thread: a blocking open shows as a timeout, not a hang.
    auto opening = std::make_shared<std::promise<Result<CatalogConnection>>>();
    auto opened = opening->get_future();
    // The thread is detached so that a blocked OpenCatalog cannot hold the test in a join.
    std::thread([opening, folder = m_folder.path()] { opening->set_value(OpenCatalog(folder, 200ms)); }).detach();
    // Twenty seconds is far past the 200 ms handed to OpenCatalog, so reaching it means the open
    // blocked.
    if (opened.wait_for(20s) != std::future_status::ready)
        QFAIL("opening the catalog blocked");
    const Result<CatalogConnection> result = opened.get();
    // The socket is closed only after the open has finished with its path.
    if (socketHandle >= 0)
        ::close(socketHandle);
    QVERIFY(!result.ok());
    // Every kind is refused the same way: SQLITE_CANTOPEN, with a description that names the path.
    QCOMPARE(result.failure().number, int(SQLITE_CANTOPEN));
    QVERIFY2(result.failure().description.contains(QStringLiteral("不是普通文件")),
             qPrintable(result.failure().description));
    QVERIFY(result.failure().description.contains(catalogPath()));
}

void ForeignCatalogTest::nameIndexOnlyInOwnWritableFile_data()
{
    QTest::addColumn<int>("owner"); // -1: this process's user
    // Permission bits, set after any owner change.
    QTest::addColumn<int>("mode");
    // Whether opening adds the name index.
    QTest::addColumn<bool>("indexed");

    QTest::newRow("own, writable") << -1 << 0644 << true;
    // The owner can read the file, but no one can write it.
    QTest::newRow("own, write-protected") << -1 << 0444 << false;
    // Writable by everyone but owned by another user, and the store adds no index.
    QTest::newRow("another user's, writable by all") << 65534 << 0666 << false;
}

void ForeignCatalogTest::nameIndexOnlyInOwnWritableFile()
{
    QFETCH(int, owner);
    QFETCH(int, mode);
    QFETCH(bool, indexed);
    {
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        raw.exec(QStringLiteral("INSERT INTO mov (type, name) VALUES ('动作', '英雄')"));
    }
    const QByteArray path = QFile::encodeName(catalogPath());
    // chown with group -1 leaves the group as it is. Changing the owner needs root, so without it
    // the row is skipped.
    if (owner >= 0 && ::chown(path.constData(), uid_t(owner), gid_t(-1)) != 0)
        QSKIP("changing a file's owner needs root");
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    // Snapshot for the rows where opening must leave the file as it was.
    const QByteArray before = fileBytes(catalogPath());

    {
        CatalogConnection& catalog = open();
        // A successful read proves the store opened the file even where it may not add an index.
        QCOMPARE(FetchMovie(catalog, 1).value()->type, QStringLiteral("动作"));
    }
    // The connection closes before counting, so the count and the bytes reflect the file after the
    // store is done with it.
    m_catalog.reset();
    const QString indexes = readRows(catalogPath(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"))
                                .first()
                                .first();
    // Any index counted here is the store's own, since the file was made without one.
    QCOMPARE(indexes, indexed ? QStringLiteral("1") : QStringLiteral("0"));
    // Where no index is added, the file must be unchanged byte for byte: opening alone writes
    // nothing.
    if (!indexed)
        QCOMPARE(fileBytes(catalogPath()), before);
}

QTEST_GUILESS_MAIN(ForeignCatalogTest)
#include "tst_foreign_catalog.moc"
