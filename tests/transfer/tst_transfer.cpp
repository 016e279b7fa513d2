// Whole catalogs in and out on real files: Access files imported and converted,
// CSV imported and exported, and what stays untouched when any of it fails.
#include "tests/access/AccessFixtures.h"
#include "transfer/AccessImport.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "transfer/CsvExport.h"
#include "transfer/CsvImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace selvaro;
using selvaro::test::accessFixture;
using selvaro::test::unpackedFixture;

namespace {

// Empty for a file that cannot be opened, so a vanished file compares unequal to a non-empty
// snapshot.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// NULL shows as "<NULL>" so it cannot be mistaken for empty text; at() stops on a row that does
// not exist.
QStringList rowTexts(const StoredRows& rows, std::size_t row)
{
    QStringList texts;
    for (const StoredValue& value : rows.rows.at(row).values)
        texts.append(value.type == StoredValue::Type::Null ? QStringLiteral("<NULL>") : value.toText());
    return texts;
}

// A catalog with one movie, so tests see that what was there stays.
Result<CatalogConnection> catalogWithOneMovie(const QString& folder)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return catalog;
    // Fields go to type, ul, name, man, page, date and note in that order, so the title lands in
    // column 2.
    MovieRecord record{QStringLiteral("剧情"), QStringLiteral("a.avi"), QStringLiteral("原有的电影"),
                       QStringLiteral("某人"),  QStringLiteral("a.jpg"), QStringLiteral("2001-01-01"),
                       QStringLiteral("简介")};
    // A failed append is passed back as the catalog's failure, so callers need only check one
    // result.
    if (auto appended = AppendMovie(catalog.value(), record); !appended)
        return appended.failure();
    return catalog;
}

} // namespace

class TransferTest : public QObject
{
    Q_OBJECT

private slots:
    void importsAccessRowsAfterWhatIsThere()
    {
        QTemporaryDir folder;
        auto catalog = catalogWithOneMovie(folder.path());
        QVERIFY(catalog.ok());
        // Empty options and an empty control: default choices and no cancel flag.
        const auto report = ImportAccess(catalog.value(), accessFixture(QStringLiteral("tarvio-jet4.mdb")), {}, {});
        QVERIFY2(report.ok(), qPrintable(report.ok() ? QString() : report.failure().description));
        QCOMPARE(report.value().read, 16);
        QCOMPARE(report.value().added, 16);

        const auto rows = ReadAllRows(catalog.value());
        QVERIFY(rows.ok());
        // 16 imported rows after the one already there.
        QCOMPARE(rows.value().rows.size(), std::size_t(17));
        // The existing movie stays first; imported rows follow it.
        QCOMPARE(rowTexts(rows.value(), 0).at(2), QStringLiteral("原有的电影"));
        // Row 12 is the fixture's 12th movie: characters outside the BMP, stored as surrogate
        // pairs, come through whole.
        QCOMPARE(rowTexts(rows.value(), 12).at(2), QStringLiteral("星际🎬𠀀之旅"));
        // Leading and trailing spaces are kept, not trimmed.
        QCOMPARE(rowTexts(rows.value(), 14).at(2), QStringLiteral("  夜行者  "));
        QCOMPARE(rowTexts(rows.value(), 6).at(0), QStringLiteral("<NULL>")); // type NULL stays NULL
    }

    void bringsExtraColumnsAcross()
    {
        QTemporaryDir folder;
        auto catalog = catalogWithOneMovie(folder.path());
        QVERIFY(catalog.ok());
        const auto report = ImportAccess(catalog.value(), accessFixture(QStringLiteral("tarvio-extra-columns.mdb")), {}, {});
        QVERIFY(report.ok());
        const auto rows = ReadAllRows(catalog.value());
        QVERIFY(rows.ok());
        // The Access file's ID and rating columns are added after the catalog's seven.
        QCOMPARE(rows.value().columns, (QStringList{"type", "ul", "name", "man", "page", "date", "note", "ID", "rating"}));
        // Backslashes are doubled only for C++; the stored value is a network path starting with
        // two backslashes.
        QCOMPARE(rowTexts(rows.value(), 1), (QStringList{"动作", "\\\\mediasrv\\mov\\铁拳少年.avi", "铁拳少年", "高志强",
                                                        "\\\\mediasrv\\pic\\铁拳少年.jpg", "2010-06-01",
                                                        "少年拳手为了保住父亲的武馆走上擂台。", "1", "9.1"}));
        // The movie that was there before gets NULL in the added ID column.
        QCOMPARE(rowTexts(rows.value(), 0).at(7), QStringLiteral("<NULL>"));
    }

    void failedImportsLeaveTheCatalogAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("no table mov") << "tarvio-no-mov.mdb" << false;
        QTest::newRow("not an Access file") << "README.txt" << false;
        // A valid file, but the cancel flag is set before the import starts.
        QTest::newRow("cancelled") << "tarvio-extra-columns.mdb" << true;
    }
    void failedImportsLeaveTheCatalogAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(bool, cancel);
        QTemporaryDir folder;
        {
            // The catalog is created and then closed at the end of the block, so its bytes can be
            // snapshot with nothing pending.
            auto catalog = catalogWithOneMovie(folder.path());
            QVERIFY(catalog.ok());
        }
        const QString catalogPath = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
        const QByteArray before = fileBytes(catalogPath);
        auto catalog = OpenCatalog(folder.path());
        QVERIFY(catalog.ok());
        // True here means cancellation is already asked for when ImportAccess starts.
        std::atomic_bool stop = cancel;
        TransferControl control;
        control.cancel = &stop;
        const auto report = ImportAccess(catalog.value(), accessFixture(file), {}, control);
        QVERIFY(!report.ok());
        if (cancel)
            QCOMPARE(report.failure().number, ECANCELED);
        const auto rows = ReadAllRows(catalog.value());
        QVERIFY(rows.ok());
        // Seven columns means neither ID nor rating was added, even in part.
        QCOMPARE(rows.value().columns.size(), 7); // no column added either
        QCOMPARE(rows.value().rows.size(), std::size_t(1));
        // Assigning an empty connection drops the open one before the file bytes are compared.
        catalog = CatalogConnection();
        // Byte for byte the same: a failed or cancelled import writes nothing to the catalog file.
        QCOMPARE(fileBytes(catalogPath), before);
    }

    void convertsAnAccessCatalogKeepingTheOriginal()
    {
        QTemporaryDir folder;
        const QString catalogPath = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
        const QByteArray access = fileBytes(accessFixture(QStringLiteral("tarvio-extra-columns.mdb")));
        QVERIFY(writeBytes(catalogPath, access));
        // A name the original would take is already used: it is never replaced.
        QVERIFY(writeBytes(catalogPath + QStringLiteral(".access"), "earlier"));

        // Converts the Access file named tarvio.mdb in place into a catalog.
        const auto converted = ConvertAccessCatalog(folder.path(), {}, {});
        QVERIFY2(converted.ok(), qPrintable(converted.ok() ? QString() : converted.failure().description));
        // .access is taken, so the original goes to the next name, .access.1.
        QCOMPARE(converted.value().keptOriginal, catalogPath + QStringLiteral(".access.1"));
        QCOMPARE(converted.value().rows.added, 5);
        // The original is kept unchanged and the earlier .access file is not touched.
        QCOMPARE(fileBytes(catalogPath + QStringLiteral(".access.1")), access);
        QCOMPARE(fileBytes(catalogPath + QStringLiteral(".access")), QByteArray("earlier"));

        auto catalog = OpenCatalog(folder.path());
        QVERIFY(catalog.ok());
        const auto rows = ReadAllRows(catalog.value());
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().rows.size(), std::size_t(5));
        QCOMPARE(rows.value().columns.last(), QStringLiteral("rating"));
        // Exactly these three entries, hidden ones included: no temporary files are left.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"tarvio.mdb", "tarvio.mdb.access", "tarvio.mdb.access.1"}));
    }

    // A file cut short ends the reader's rows early without an error of its
    // own: fewer rows than the table holds is a failure naming both counts,
    // for an import and for the conversion in place, and nothing changes.
    void cutShortAccessFileImportsNothing()
    {
        QTemporaryDir folder;
        const QString whole = unpackedFixture(QStringLiteral("tarvio-20k.mdb"), folder.path());
        QVERIFY(!whole.isEmpty());
        QByteArray bytes = fileBytes(whole);
        // Half the file rounded down to whole 4096-byte pages; a 10,000,000-byte file would give
        // 5,000,000 / 4096 = 1220 pages, 4,997,120 bytes.
        bytes.truncate(bytes.size() / 2 / 4096 * 4096);
        const QString cut = QDir(folder.path()).filePath(QStringLiteral("cut.mdb"));
        QVERIFY(writeBytes(cut, bytes));
        {
            auto catalog = catalogWithOneMovie(folder.path());
            QVERIFY(catalog.ok());
        }
        const QString catalogPath = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
        const QByteArray before = fileBytes(catalogPath);
        {
            auto catalog = OpenCatalog(folder.path());
            QVERIFY(catalog.ok());
            const auto report = ImportAccess(catalog.value(), cut, {}, {});
            QVERIFY(!report.ok());
            // The message must state the table's 20000 rows and how many were read.
            QVERIFY2(report.failure().description.contains(QStringLiteral("有 20000 行，只读到")),
                     qPrintable(report.failure().description));
        }
        QCOMPARE(fileBytes(catalogPath), before);

        // A second folder whose own catalog is the cut file, for the conversion in place.
        QTemporaryDir converted;
        const QString own = QDir(converted.path()).filePath(QStringLiteral("tarvio.mdb"));
        QVERIFY(writeBytes(own, bytes));
        const auto conversion = ConvertAccessCatalog(converted.path(), {}, {});
        QVERIFY(!conversion.ok());
        QVERIFY2(conversion.failure().description.contains(QStringLiteral("有 20000 行，只读到")),
                 qPrintable(conversion.failure().description));
        // A failed conversion leaves the cut file as it was and adds nothing beside it.
        QCOMPARE(fileBytes(own), bytes);
        QCOMPARE(QDir(converted.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("tarvio.mdb")});
    }

    // What a CSV file cannot hold as stored (text that is not valid UTF-8, a
    // BLOB) is refused naming its movie and column, in either encoding,
    // never written as U+FFFD; no file is left.
    void exportRefusesWhatIsNoText_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("named");
        // Stores bytes that are not valid UTF-8 as TEXT in man, something the catalog's own calls
        // would not write.
        const QByteArray invalid = "UPDATE mov SET man = CAST(X'C3A9FF' AS TEXT)";
        // Stores a BLOB in note.
        const QByteArray blob = "UPDATE mov SET note = X'00FF10'";
        QTest::newRow("invalid UTF-8, UTF-8 export") << invalid << int(CsvEncoding::Utf8) << "“man”列不是有效的 UTF-8 文字";
        // Invalid UTF-8 is refused for a GBK export as well, with the same message.
        QTest::newRow("invalid UTF-8, GBK export") << invalid << int(CsvEncoding::Gbk) << "“man”列不是有效的 UTF-8 文字";
        QTest::newRow("a BLOB, UTF-8 export") << blob << int(CsvEncoding::Utf8) << "“note”列是二进制数据";
    }
    void exportRefusesWhatIsNoText()
    {
        QFETCH(QByteArray, update);
        QFETCH(int, encoding);
        QFETCH(QString, named);
        QTemporaryDir folder;
        auto catalog = catalogWithOneMovie(folder.path());
        QVERIFY(catalog.ok());
        // The catalog is closed so the raw SQLite connection below is the only one writing.
        catalog = CatalogConnection();
        sqlite3* raw = nullptr;
        const QByteArray catalogPath = QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb")));
        QCOMPARE(sqlite3_open(catalogPath.constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);

        catalog = OpenCatalog(folder.path());
        QVERIFY(catalog.ok());
        const QString csv = QDir(folder.path()).filePath(QStringLiteral("out.csv"));
        CsvExportOptions options;
        options.encoding = CsvEncoding(encoding);
        const auto written = ExportCsv(catalog.value(), csv, options, {});
        QVERIFY(!written.ok());
        // Either kind of refusal reports EILSEQ.
        QCOMPARE(written.failure().number, EILSEQ);
        // Row 1 is the one movie in the catalog.
        QVERIFY2(written.failure().description.contains(named) && written.failure().description.contains(QStringLiteral("行号 1")),
                 qPrintable(written.failure().description));
        // The refused export leaves no file at the target path.
        QVERIFY(!QFileInfo::exists(csv));
    }

    void failedConversionLeavesTheFolderAsItWas()
    {
        QTemporaryDir folder;
        const QString catalogPath = QDir(folder.path()).filePath(QStringLiteral("tarvio.mdb"));
        const QByteArray access = fileBytes(accessFixture(QStringLiteral("tarvio-no-mov.mdb")));
        QVERIFY(writeBytes(catalogPath, access));
        const auto converted = ConvertAccessCatalog(folder.path(), {}, {});
        QVERIFY(!converted.ok());
        // The message names what is missing.
        QVERIFY(converted.failure().description.contains(QStringLiteral("movies")));
        QCOMPARE(fileBytes(catalogPath), access);
        // The failed conversion keeps no copy of the original and leaves no other file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("tarvio.mdb")});
    }

    void csvRoundTripGivesBackEveryRow_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << int(CsvEncoding::Utf8);
        QTest::newRow("GBK") << int(CsvEncoding::Gbk);
    }
    void csvRoundTripGivesBackEveryRow()
    {
        QFETCH(int, encoding);
        QTemporaryDir source;
        auto catalog = OpenCatalog(source.path());
        QVERIFY(catalog.ok());
        // The Access fixture's hard rows; GBK cannot hold row 11 (🎬, 𠀀).
        QVERIFY(ImportAccess(catalog.value(), accessFixture(QStringLiteral("tarvio-extra-columns.mdb")), {}, {}).ok());
        // Only UTF-8 adds the jet4 rows and the U+FEFF title, since GBK cannot hold them.
        if (CsvEncoding(encoding) == CsvEncoding::Utf8) {
            QVERIFY(ImportAccess(catalog.value(), accessFixture(QStringLiteral("tarvio-jet4.mdb")), {}, {}).ok());
            // A title that starts with U+FEFF (beyond GBK): only the file's
            // own byte-order mark may be dropped on the way back.
            const QString marked = QChar(0xFEFF) + QStringLiteral("标记开头的片名");
            // The marked text is both the title and the note.
            QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("剧情"), {}, marked, {}, {}, {}, marked}).ok());
        }
        const QString csv = source.filePath(QStringLiteral("out.csv"));
        CsvExportOptions exportOptions;
        exportOptions.encoding = CsvEncoding(encoding);
        const auto exported = ExportCsv(catalog.value(), csv, exportOptions, {});
        QVERIFY2(exported.ok(), qPrintable(exported.ok() ? QString() : exported.failure().description));
        // A UTF-8 export begins with a byte-order mark, then the quoted header; a GBK export has
        // no mark.
        QVERIFY(fileBytes(csv).startsWith(CsvEncoding(encoding) == CsvEncoding::Utf8 ? "\xEF\xBB\xBF\"type\",\"ul\"," : "\"type\",\"ul\","));

        QTemporaryDir target;
        auto empty = OpenCatalog(target.path());
        QVERIFY(empty.ok());
        // The import uses the detected encoding, so detection is part of the round trip.
        const auto detected = DetectCsvEncoding(csv);
        QVERIFY(detected.ok());
        CsvImportOptions importOptions;
        importOptions.encoding = detected.value();
        importOptions.addColumns = true; // the extra columns of the Access file
        const auto imported = ImportCsv(empty.value(), csv, importOptions, {});
        QVERIFY2(imported.ok(), qPrintable(imported.ok() ? QString() : imported.failure().description));
        // ExportCsv's value is the count of rows written, and every one must be added back.
        QCOMPARE(imported.value().added, exported.value());

        const auto before = ReadAllRows(catalog.value());
        const auto after = ReadAllRows(empty.value());
        QVERIFY(before.ok() && after.ok());
        QCOMPARE(after.value().columns, before.value().columns);
        QCOMPARE(after.value().rows.size(), before.value().rows.size());
        // Every stored value, NULL and type included, must match row by row.
        for (std::size_t i = 0; i < before.value().rows.size(); ++i)
            QCOMPARE(after.value().rows[i].values, before.value().rows[i].values);
    }

    void gbkExportRefusesWhatGbkCannotHold()
    {
        QTemporaryDir folder;
        auto catalog = OpenCatalog(folder.path());
        QVERIFY(catalog.ok());
        QVERIFY(ImportAccess(catalog.value(), accessFixture(QStringLiteral("tarvio-jet4.mdb")), {}, {}).ok());
        const QString csv = folder.filePath(QStringLiteral("out.csv"));
        CsvExportOptions options;
        options.encoding = CsvEncoding::Gbk;
        const auto exported = ExportCsv(catalog.value(), csv, options, {});
        QVERIFY(!exported.ok());
        // The 12th movie is row 11 of the jet4 fixture, the first that GBK cannot hold.
        QVERIFY2(exported.failure().description.contains(QStringLiteral("第 12 个电影")), qPrintable(exported.failure().description));
        // U+20000 is reported, found in ul before the title is reached.
        QVERIFY(exported.failure().description.contains(QStringLiteral("U+20000"))); // in ul, before the title
        QVERIFY(!QFile::exists(csv));
        // Only the catalog remains: no partial or temporary export file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvio.mdb")});
    }

    void exportNeverReplacesAnUnconfirmedFile()
    {
        QTemporaryDir folder;
        auto catalog = catalogWithOneMovie(folder.path());
        QVERIFY(catalog.ok());
        const QString csv = folder.filePath(QStringLiteral("out.csv"));
        QVERIFY(writeBytes(csv, "the operator's own file"));
        // Default options never replace an existing file.
        const auto refused = ExportCsv(catalog.value(), csv, {}, {});
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failure().number, EEXIST);
        QCOMPARE(fileBytes(csv), QByteArray("the operator's own file"));
        CsvExportOptions confirmed;
        confirmed.replaceExisting = true;
        // With replaceExisting set, the same call overwrites it.
        QVERIFY(ExportCsv(catalog.value(), csv, confirmed, {}).ok());
        QVERIFY(fileBytes(csv).contains("原有的电影"));
    }

    void csvRowsWithTheWrongFieldCount_data()
    {
        QTest::addColumn<bool>("skip");
        // Without skipping, one bad row refuses the whole file.
        QTest::newRow("refused: nothing imported") << false;
        QTest::newRow("skipped when asked") << true;
    }
    void csvRowsWithTheWrongFieldCount()
    {
        QFETCH(bool, skip);
        QTemporaryDir folder;
        auto catalog = catalogWithOneMovie(folder.path());
        QVERIFY(catalog.ok());
        const QString csv = folder.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeBytes(csv, "片名,类型,评分\r\n英雄,动作,9\r\n\"多\r\n行\",剧情\r\n花样年华,爱情,8,多余\r\n霸王别姬,剧情,10\r\n"));
        CsvImportOptions options;
        options.skipBadRows = skip;
        options.addColumns = true; // 评分, a column the catalog lacks
        const auto report = ImportCsv(catalog.value(), csv, options, {});
        const auto rows = ReadAllRows(catalog.value());
        QVERIFY(rows.ok());
        if (!skip) {
            QVERIFY(!report.ok());
            // Both bad lines are named, so all rows are checked before refusing.
            QVERIFY2(report.failure().description.contains(QStringLiteral("第 3 行")) &&
                         report.failure().description.contains(QStringLiteral("第 5 行")),
                     qPrintable(report.failure().description));
            QCOMPARE(rows.value().rows.size(), std::size_t(1));
            // The catalog keeps its one row and seven columns: 评分 was not added either.
            QCOMPARE(rows.value().columns.size(), 7);
            return;
        }
        QVERIFY(report.ok());
        // Four records read, two added, two refused.
        QCOMPARE(report.value().read, 4);
        QCOMPARE(report.value().added, 2);
        QCOMPARE(report.value().refused.size(), std::size_t(2));
        QCOMPARE(report.value().refused[0].line, 3);
        QCOMPARE(report.value().refused[1].line, 5);
        QCOMPARE(rows.value().rows.size(), std::size_t(3));
        // Headers map by name: 类型 to type, 片名 to name, and 评分 becomes the added eighth column; the
        // columns the file lacks are NULL.
        QCOMPARE(rowTexts(rows.value(), 2), (QStringList{"剧情", "<NULL>", "霸王别姬", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "10"}));
    }
};

// A QCoreApplication main; the tests need no GUI.
QTEST_GUILESS_MAIN(TransferTest)
#include "tst_transfer.moc"
