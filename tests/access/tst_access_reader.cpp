// The Access reader against real Access files made for this (fixtures/README.txt):
// every value as the file holds it, the wrong-code-page Access 97 file, files
// that are refused, and a reader stopped early.
#include "tests/access/AccessFixtures.h"
#include "access/AccessReader.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace selvaro;
using selvaro::test::accessFixture;

namespace {

// What readAll collects: the table description from the first callback and every row, moved in,
// from the second.
struct ReadTable
{
    AccessTableInfo info;
    std::vector<AccessRow> rows;
};

// Reads the whole table through ReadAccessTable with callbacks that always return true, so no row
// stops the read. It fails with number -1 when the summary's row count differs from the rows
// delivered.
Result<ReadTable> readAll(const QString& path, AccessReadOptions options = {})
{
    ReadTable table;
    const auto summary = ReadAccessTable(path, options,
                                         {[&](const AccessTableInfo& info) {
                                              table.info = info;
                                              return true;
                                          },
                                          [&](AccessRow&& row) {
                                              table.rows.push_back(std::move(row));
                                              return true;
                                          }});
    if (!summary)
        return summary.failure();
    if (summary.value().rows != qint64(table.rows.size()))
        return Failure{-1, QStringLiteral("row count differs from the summary")};
    return table;
}

// Compares every value with the expected JSON. mdbtools 1.0 reads an empty
// text as NULL, the one difference allowed.
void compareWithExpected(const ReadTable& table, const QJsonObject& expected)
{
    // The expected column order must equal the reader's exactly, which also fixes the index c used
    // for each row below.
    QStringList columns;
    for (const QJsonValue& column : expected.value(QStringLiteral("columns")).toArray())
        columns.append(column.toString());
    QCOMPARE(table.info.columns, columns);
    const QJsonArray rows = expected.value(QStringLiteral("rows")).toArray();
    QCOMPARE(qsizetype(table.rows.size()), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonObject want = rows.at(r).toObject();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QJsonValue value = want.value(columns.at(c));
            const AccessValue& got = table.rows.at(std::size_t(r)).at(std::size_t(c));
            const auto where = QStringLiteral("row %1 column %2").arg(r).arg(columns.at(c)).toUtf8();
            // A JSON null and an empty JSON string both require a missing value; this is how the
            // allowed NULL-for-empty difference is accepted.
            if (value.isNull() || (value.isString() && value.toString().isEmpty())) {
                QVERIFY2(!got.has_value(), where.constData());
                continue;
            }
            QVERIFY2(got.has_value(), where.constData());
            // A JSON number is compared as its integer text, so 42 must read as "42"; anything
            // else is compared as the string itself.
            const QString text = value.isDouble() ? QString::number(value.toInteger()) : value.toString();
            // The failure message carries the first 60 characters of what was read.
            QVERIFY2(*got == text, (where + " got " + got->left(60).toUtf8()).constData());
        }
    }
}

} // namespace

// Each slot with a _data twin runs once per row added there.
class AccessReaderTest : public QObject
{
    Q_OBJECT

private slots:
    // The reader reads a row with a little room first and reads it again
    // with more when a value fills it; a small first room makes most rows
    // (and the synopsis of 5,000 characters) take the second reading.
    void readsEveryValue_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("firstRoom");
        QTest::newRow("Access 2000") << "tarvio-jet4" << int(FileKind::AccessJet4) << QByteArray();
        QTest::newRow("Access 2003") << "tarvio-2003" << int(FileKind::AccessJet4) << QByteArray();
        QTest::newRow("AutoNumber ID and an extra column") << "tarvio-extra-columns" << int(FileKind::AccessJet4) << QByteArray();
        // A first room of 256 sends most values into the second reading.
        QTest::newRow("Access 2000, long values read twice") << "tarvio-jet4" << int(FileKind::AccessJet4) << QByteArray("256");
        // A first room of 4096 lets most values fit at once, while the synopsis of 5,000
        // characters still needs the second reading.
        QTest::newRow("Access 2000, the long synopsis read twice") << "tarvio-jet4" << int(FileKind::AccessJet4) << QByteArray("4096");
        QTest::newRow("extra columns, long values read twice") << "tarvio-extra-columns" << int(FileKind::AccessJet4) << QByteArray("256");
    }
    void readsEveryValue()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(QByteArray, firstRoom);
        // An empty firstRoom leaves the reader's own default in place.
        if (!firstRoom.isEmpty())
            qputenv("SELVARO_ACCESS_FIRST_BIND_SIZE", firstRoom);
        const auto table = readAll(accessFixture(file + QStringLiteral(".mdb")));
        // The variable is cleared before any check, because a failing QVERIFY returns at once and
        // would leave it set for the following rows and tests.
        qunsetenv("SELVARO_ACCESS_FIRST_BIND_SIZE");
        QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().description));
        QCOMPARE(int(table.value().info.kind), kind);
        compareWithExpected(table.value(), test::expectedJson(accessFixture(file + QStringLiteral(".expected.json"))));
    }

    void keepsCharactersOutsideTheBasicPlane()
    {
        const auto table = readAll(accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(table.ok());
        // Row 11 holds characters outside the Basic Multilingual Plane, which take surrogate pairs
        // in a QString. Columns 2 and 1 must keep every one of them in place.
        QCOMPARE(table.value().rows.at(11).at(2), AccessValue(QStringLiteral("星际🎬𠀀之旅")));
        QCOMPARE(table.value().rows.at(11).at(1), AccessValue(QStringLiteral("\\\\mediasrv\\mov\\星际𠀀之旅.avi")));
    }

    void readsAllRowsOfALargeFileInOrder()
    {
        QTemporaryDir folder;
        // The large fixture and its JSON are stored compressed and unpacked into the temporary
        // folder. An empty path means xz failed, and the test then fails before reading.
        const QString mdb = test::unpackedFixture(QStringLiteral("tarvio-20k.mdb"), folder.path());
        const QString json = test::unpackedFixture(QStringLiteral("tarvio-20k.expected.json"), folder.path());
        QVERIFY(!mdb.isEmpty() && !json.isEmpty());
        const auto table = readAll(mdb);
        QVERIFY(table.ok());
        compareWithExpected(table.value(), test::expectedJson(json));
    }

    void readsAccess97TextInTheChosenCodePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("exact");
        // Only the wrong-header file read with its header's own code page is inexact; every other
        // pairing must match jet3-gbk.expected.json.
        QTest::newRow("wrong header, GB18030 chosen") << "jet3-gbk-cp1252-header" << int(Jet3CodePage::Gb18030) << true;
        QTest::newRow("right header, GB18030 chosen") << "jet3-gbk" << int(Jet3CodePage::Gb18030) << true;
        QTest::newRow("right header, header's own") << "jet3-gbk" << int(Jet3CodePage::Header) << true;
        QTest::newRow("wrong header, header's own") << "jet3-gbk-cp1252-header" << int(Jet3CodePage::Header) << false;
    }
    void readsAccess97TextInTheChosenCodePage()
    {
        QFETCH(QString, file);
        QFETCH(int, codePage);
        QFETCH(bool, exact);
        AccessReadOptions options;
        options.codePage = Jet3CodePage(codePage);
        // The Access 97 fixtures are read from the table named Table1.
        options.table = QStringLiteral("Table1");
        const auto table = readAll(accessFixture(file + QStringLiteral(".mdb")), options);
        QVERIFY(table.ok());
        QCOMPARE(table.value().info.kind, FileKind::AccessJet3);
        if (exact) {
            compareWithExpected(table.value(), test::expectedJson(accessFixture(QStringLiteral("jet3-gbk.expected.json"))));
        } else {
            // Read through the wrong header's code page, the fourth row's first value must differ
            // from the right text, and the header must report code page 1252.
            QVERIFY(table.value().rows.at(3).at(0) != AccessValue(QStringLiteral("誠實可靠")));
            QCOMPARE(table.value().info.headerCodePage, 1252);
        }
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a fixture named in `fixture`
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("says");
        // A fixture without the table the reader wants must fail with number 1 and a message
        // naming the table it does have.
        QTest::newRow("no table mov, its tables listed") << QByteArray() << "tarvio-no-mov.mdb" << 1 << "movies";
        // Every row built from bytes must fail with number 26 and a message holding its `says`
        // text.
        QTest::newRow("an SQLite catalog") << QByteArray("SQLite format 3\0\x10\0", 19) << "" << 26 << "不是 Access";
        QTest::newRow("a text file") << QByteArray("type,ul,name\n") << "" << 26 << "不是 Access";
        QTest::newRow("an empty file") << QByteArray("") << "" << 26 << "不是 Access";
        // Eight header bytes padded with zeros to 4096 bytes in all.
        QTest::newRow("password-protected Access 2007+")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4088, '\0') << "" << 26 << "去掉数据库密码";
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fixture);
        QFETCH(int, number);
        QFETCH(QString, says);
        QTemporaryDir folder;
        QString path = accessFixture(fixture);
        // The choice rests on `fixture`, not `content`, so the empty-file row still writes a
        // zero-byte file.
        if (fixture.isEmpty()) {
            path = folder.filePath(QStringLiteral("tarvio.mdb"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const auto table = readAll(path);
        QVERIFY(!table.ok());
        QCOMPARE(table.failure().number, number);
        QVERIFY2(table.failure().description.contains(says), qPrintable(table.failure().description));
    }

    void reportsAFileItCannotOpen()
    {
        QTemporaryDir folder;
        // A path in an empty temporary folder, so the open fails with ENOENT and the message names
        // the file.
        const auto missing = readAll(folder.filePath(QStringLiteral("nothing.mdb")));
        QVERIFY(!missing.ok());
        QCOMPARE(missing.failure().number, ENOENT);
        QVERIFY(missing.failure().description.contains(QStringLiteral("nothing.mdb")));
    }

    // Malformed files are what crash mdbtools 1.0: the reader runs apart, so
    // the caller gets a failure and keeps running.
    void survivesADamagedFile_data()
    {
        QTest::addColumn<qint64>("keep");
        QTest::addColumn<bool>("scramble");
        // 4096 * 3 keeps 12288 bytes; 4096 * 2 + 100 keeps 8292, which ends inside the third block
        // of 4096.
        QTest::newRow("cut after the first pages") << qint64(4096 * 3) << false;
        QTest::newRow("cut in the catalog") << qint64(4096 * 2 + 100) << false;
        // -1 keeps the whole file, so only the scrambling damages it.
        QTest::newRow("pages scrambled") << qint64(-1) << true;
    }
    void survivesADamagedFile()
    {
        QFETCH(qint64, keep);
        QFETCH(bool, scramble);
        QFile original(accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        if (keep >= 0)
            bytes.truncate(keep);
        if (scramble)
            for (qsizetype i = 4096; i < bytes.size(); i += 7)
                bytes[i] = char(bytes[i] ^ 0x5A);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("damaged.mdb"));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
        damaged.close();
        const auto table = readAll(path);
        if (table.ok()) // reading what survives is fine; crashing or hanging is not
            QVERIFY(table.value().rows.size() <= 16);
        else
            QVERIFY(!table.failure().description.isEmpty());
    }

    void stopsWhenTheCallerHasEnough()
    {
        int seen = 0;
        // No info callback is given. The row callback returns false on the third row, so exactly
        // three rows arrive and the summary reports stopped.
        const auto summary = ReadAccessTable(accessFixture(QStringLiteral("tarvio-jet4.mdb")), {},
                                             {{}, [&](AccessRow&&) { return ++seen < 3; }});
        QVERIFY(summary.ok());
        QVERIFY(summary.value().stopped);
        QCOMPARE(seen, 3);
    }

    void stopsWhenCancelled()
    {
        // The flag is set before the read begins and the row callback never asks to stop, so
        // stopped can only come from the cancel flag. At most one row may still be delivered.
        std::atomic_bool cancel = true;
        AccessReadOptions options;
        options.cancel = &cancel;
        int seen = 0;
        const auto summary = ReadAccessTable(accessFixture(QStringLiteral("tarvio-jet4.mdb")), options,
                                             {{}, [&](AccessRow&&) { return ++seen > 0; }});
        QVERIFY(summary.ok());
        QVERIFY(summary.value().stopped);
        QVERIFY(seen <= 1);
    }

    void listsTables()
    {
        // tarvio-no-mov.mdb holds exactly one table, movies, the name the refusal message above
        // must carry.
        const auto tables = ListAccessTables(accessFixture(QStringLiteral("tarvio-no-mov.mdb")));
        QVERIFY(tables.ok());
        QCOMPARE(tables.value(), QStringList{QStringLiteral("movies")});
    }

    void classifiesFilesByTheirHeader_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        // Builds a 32-byte header with 1 at byte 1, a 16-byte engine name from offset 4 and the
        // version at 0x14; the rows vary only the name and the version.
        const auto access = [](const char* engine, char version) {
            QByteArray bytes(32, '\0');
            bytes[1] = 1;
            bytes.replace(4, 16, QByteArray(engine, 16));
            bytes[0x14] = version;
            return bytes;
        };
        QTest::newRow("Jet3") << access("Standard Jet DB\0", 0) << int(FileKind::AccessJet3);
        QTest::newRow("Jet4") << access("Standard Jet DB\0", 1) << int(FileKind::AccessJet4);
        QTest::newRow("ACE 2007") << access("Standard ACE DB\0", 2) << int(FileKind::AccessAce);
        QTest::newRow("ACE 2010") << access("Standard ACE DB\0", 3) << int(FileKind::AccessAce);
        QTest::newRow("other engine") << access("Standard Foo DB\0", 1) << int(FileKind::Unknown);
        // Only 19 bytes, one short of the 16-byte engine name, so there is no version byte either.
        QTest::newRow("short") << QByteArray("\0\1\0\0Standard Jet DB", 19) << int(FileKind::Unknown);
        QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16) << int(FileKind::Sqlite);
        QTest::newRow("OLE container") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << int(FileKind::EncryptedAccess);
    }
    void classifiesFilesByTheirHeader()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        // classifyFileHeader is given the pointer and length of head, the short row included.
        QCOMPARE(int(classifyFileHeader(reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size()))),
                 kind);
    }
};

// Runs the test class with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(AccessReaderTest)
#include "tst_access_reader.moc"
