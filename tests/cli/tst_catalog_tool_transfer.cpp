// selvaro-catalog check, import-access, import-csv and export-csv: the
// window's check and transfers without a display, on real files.
#include "tests/cli/CatalogToolFixture.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// Folder of Access fixtures and their expected-JSON files, supplied by the build macro.
const QString Fixtures = QStringLiteral(SELVARO_ACCESS_FIXTURES);

// A catalog folder whose movies name local files: movies/ and pictures/ hold
// them and are the two folder settings.
struct LocalFolder
{
    // The catalog folder, given to runs as --folder.
    QString folder;
    // The movie folder setting; the movie files are written here.
    QString movies;
    // The picture folder setting; a.png is always written here.
    QString pictures;
};

// Steps run in order (folders, movie files, one 4x4 PNG, catalog rows, GBK settings) and the first
// failure returns false with the rest skipped; a.png is written even when no record names it, so
// it can show as a stray file.
bool MakeLocalFolder(const LocalFolder& local, const std::vector<MovieRecord>& records, const QStringList& movieFiles)
{
    if (!QDir().mkpath(local.folder) || !QDir().mkpath(local.movies) || !QDir().mkpath(local.pictures))
        return false;
    for (const QString& name : movieFiles) {
        if (!WriteFile(QDir(local.movies).filePath(name), "movie"))
            return false;
    }
    if (!WriteFile(QDir(local.pictures).filePath(QStringLiteral("a.png")), PngHeader(4, 4)))
        return false;
    Result<CatalogConnection> catalog = OpenCatalog(local.folder);
    // Result converts to bool, true when it holds a connection.
    if (!catalog)
        return false;
    for (const MovieRecord& record : records) {
        if (!AppendMovie(catalog.value(), record))
            return false;
    }
    QStringEncoder gbk("GBK");
    return WriteFile(SettingsFileIn(local.folder),
                     gbk(QStringLiteral("[设置]\r\nimagenetpath=%1\r\nmovesnetpath=%2\r\n").arg(local.pictures, local.movies)));
}

// Three sibling folders inside the installation; MakeLocalFolder creates them.
LocalFolder LocalIn(const Installation& installation)
{
    return {installation.Path(QStringLiteral("media")), installation.Path(QStringLiteral("movies")),
            installation.Path(QStringLiteral("pictures"))};
}

// Drops only the empty item left by a final newline, so "a\nb\n" gives two lines and sizes match
// the printed lines.
QStringList Lines(const QString& out)
{
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every row's seven texts, for comparing catalogs.
QList<QStringList> MovieRows(const QString& folder)
{
    QList<QStringList> rows;
    QList<QStringList> columns;
    for (const char* column : MovieColumns)
        columns << ColumnTexts(folder, QString::fromLatin1(column));
    for (qsizetype row = 0; row < columns[0].size(); ++row) {
        QStringList texts;
        for (const QStringList& column : columns)
            texts << column.value(row, QStringLiteral("<missing>"));
        rows << texts;
    }
    return rows;
}

// A fixture that cannot be opened gives an empty object, so row_count reads 0 and importAccess's
// rows > 0 check fails.
QJsonObject ExpectedJson(const QString& name)
{
    QFile file(QDir(Fixtures).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// One column of a fixture's expected rows, NULL read as empty.
QStringList ExpectedColumn(const QJsonObject& expected, const QString& column)
{
    QStringList texts;
    for (const QJsonValue& row : expected.value(QStringLiteral("rows")).toArray())
        texts << row.toObject().value(column).toString();
    return texts;
}

} // namespace

// Each slot builds its own Installation, so slots share nothing and can run in any order.
class CatalogToolTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void checkToCsv();
    void exportAndImportBack_data();
    void exportAndImportBack();
    void importCsv_data();
    void importCsv();
    void importAccess_data();
    void importAccess();
    void convertOwnAccessCatalog();
    void refusals_data();
    void refusals();
};

// The same findings as the check window, one line each, then its summary;
// 0 when nothing was found, 2 when something was; nothing written anywhere.
void CatalogToolTransferTest::check_data()
{
    QTest::addColumn<bool>("problems");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("findings"); // kind and title of each, in any order
    QTest::addColumn<QString>("summary");

    // Two paths, a.avi and a.png, both present.
    QTest::newRow("clean") << false << 0 << QStringList{} << QStringLiteral("检查完成：2 个路径中 2 个存在，没有发现问题。");
    // The stray file belongs to no movie, so its type and title fields are empty.
    QTest::newRow("missing, unreachable share, stray")
        << true << 2
        << QStringList{QStringLiteral("缺失\t动作\t长街追风"), QStringLiteral("无法访问\t科幻\t时间借贷所"),
                       QStringLiteral("多余文件\t\t")}
        << QStringLiteral("检查完成：");
}

void CatalogToolTransferTest::check()
{
    QFETCH(bool, problems);
    QFETCH(int, exitCode);
    QFETCH(QStringList, findings);
    QFETCH(QString, summary);

    // A fresh installation per data row keeps rows independent.
    const Installation installation;
    QVERIFY(installation.IsValid());
    const LocalFolder local = LocalIn(installation);
    std::vector<MovieRecord> records{{QStringLiteral("科幻"), QDir(local.movies).filePath(QStringLiteral("a.avi")),
                                      QStringLiteral("第七颗月亮"), {}, QDir(local.pictures).filePath(QStringLiteral("a.png")),
                                      QStringLiteral("2024-01-08"), {}}};
    QStringList files{QStringLiteral("a.avi")};
    // The problems row adds a missing file, a UNC path and a stray file.
    if (problems) {
        records.push_back({QStringLiteral("动作"), QDir(local.movies).filePath(QStringLiteral("gone.avi")),
                           QStringLiteral("长街追风"), {}, {}, QStringLiteral("2023-05-01"), {}});
        // A share this machine has not mounted: unreachable, never missing.
        records.push_back({QStringLiteral("科幻"), QStringLiteral("\\\\nosuchserver\\share\\借贷.avi"),
                           QStringLiteral("时间借贷所"), {}, {}, QStringLiteral("2022-02-02"), {}});
        files << QStringLiteral("stray.avi");
    }
    QVERIFY(MakeLocalFolder(local, records, files));
    const QByteArray catalogBefore = ReadFile(CatalogFileIn(local.folder));
    const QStringList entriesBefore = Entries(local.folder);

    const Outcome outcome = installation.Run({QStringLiteral("check"), QStringLiteral("--folder"), local.folder});
    // Findings go to stdout even with exit 2; stderr stays empty.
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, exitCode);
    QStringList lines = Lines(outcome.out);
    // The summary is the last line; it is taken off before counting findings.
    QVERIFY2(lines.takeLast().startsWith(summary), qPrintable(outcome.out));
    // The header line is printed only when there is at least one finding.
    if (!findings.isEmpty())
        QCOMPARE(lines.takeFirst(), QStringLiteral("类别\t类型\t标题\t路径\t说明"));
    QCOMPARE(lines.size(), findings.size());
    // Prefix matching, because the path and description follow, and the order of findings is not
    // fixed.
    for (const QString& finding : findings) {
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(finding); }),
                 qPrintable(outcome.out));
    }
    // The UNC row must be reported as unreachable, never as missing.
    QVERIFY2(!outcome.out.contains(QStringLiteral("缺失\t科幻\t时间借贷所")), qPrintable(outcome.out));
    QCOMPARE(ReadFile(CatalogFileIn(local.folder)), catalogBefore);
    QCOMPARE(Entries(local.folder), entriesBefore);
}

// --csv writes the findings as the window exports them; an existing file
// stays unless --overwrite says otherwise.
void CatalogToolTransferTest::checkToCsv()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const LocalFolder local = LocalIn(installation);
    const MovieRecord missing{QStringLiteral("动作"), QDir(local.movies).filePath(QStringLiteral("gone.avi")),
                              QStringLiteral("长街追风"), {}, {}, QStringLiteral("2023-05-01"), {}};
    // No movie files, so gone.avi is missing, and the picture a.png that MakeLocalFolder always
    // writes has no movie.
    QVERIFY(MakeLocalFolder(local, {missing}, {}));
    const QString csv = installation.Path(QStringLiteral("结果.csv"));

    const Outcome written = installation.Run({QStringLiteral("check"), QStringLiteral("--csv"), csv,
                                              QStringLiteral("--folder"), local.folder});
    QCOMPARE(written.err, QString());
    QCOMPARE(written.exitCode, 2);
    // The run reports where it wrote, on the last line.
    QVERIFY2(written.out.endsWith(QStringLiteral("检查结果已写到：%1\n").arg(csv)), qPrintable(written.out));
    const QByteArray bytes = ReadFile(csv);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) drops the byte-order mark, and removing CR lets Lines split the CRLF records.
    const QStringList records = Lines(QString::fromUtf8(bytes.mid(3)).remove(QLatin1Char('\r')));
    // The missing movie file, and the picture no movie uses.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], QStringLiteral("\"类别\",\"类型\",\"标题\",\"路径\",\"说明\""));
    // filter matches substrings; exactly one record must name the missing file.
    QVERIFY2(records.filter(QStringLiteral("\"缺失\",\"动作\",\"长街追风\",\"%1\",").arg(missing.ul)).size() == 1,
             qPrintable(records.join('\n')));
    QVERIFY2(records.filter(QStringLiteral("\"多余文件\",")).size() == 1, qPrintable(records.join('\n')));

    // An existing file now stands where the CSV goes.
    QVERIFY(WriteFile(csv, "the operator's own file"));
    const Outcome refused = installation.Run({QStringLiteral("check"), QStringLiteral("--csv"), csv,
                                              QStringLiteral("--folder"), local.folder});
    QCOMPARE(refused.exitCode, 1);
    // The refusal carries errno EEXIST, and stdout is empty.
    QVERIFY2(refused.err.startsWith(QStringLiteral("selvaro-catalog check：错误号：%1，描述：").arg(EEXIST)), qPrintable(refused.err));
    QCOMPARE(refused.out, QString());
    QCOMPARE(ReadFile(csv), QByteArray("the operator's own file"));

    const Outcome replaced = installation.Run({QStringLiteral("check"), QStringLiteral("--csv"), csv, QStringLiteral("--overwrite"),
                                               QStringLiteral("--folder"), local.folder});
    QCOMPARE(replaced.exitCode, 2);
    // With --overwrite the file holds exactly the bytes of the first run.
    QCOMPARE(ReadFile(csv), bytes);
}

// Every movie out and back into an empty catalog gives every row back, the
// hard texts included, in UTF-8 with its byte-order mark or in GBK.
void CatalogToolTransferTest::exportAndImportBack_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<QString>("detected");

    // The UTF-8 export starts with a byte-order mark.
    QTest::newRow("UTF-8") << "utf-8" << QByteArray("\xEF\xBB\xBF\"type\",\"ul\",\"name\"") << QStringLiteral("UTF-8");
    // The GBK export has no mark, and import detects it as GB18030.
    QTest::newRow("GBK") << "gbk" << QByteArray("\"type\",\"ul\",\"name\"") << QStringLiteral("GB18030");
}

void CatalogToolTransferTest::exportAndImportBack()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, starts);
    QFETCH(QString, detected);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString source = installation.Path(QStringLiteral("source"));
    const QString target = installation.Path(QStringLiteral("target"));
    QVERIFY(MakeMediaFolder(source));
    {
        Result<CatalogConnection> catalog = OpenCatalog(source);
        QVERIFY(catalog);
        // Each field tests quoting: spaces around the type, commas, semicolons and quotes in ul, a
        // quote in the name, a comma in man, CRLF and LF in the note, plus a run of 5000 of one
        // character.
        const MovieRecord hard{QStringLiteral(" 剧情 "), QStringLiteral("a,b.avi;\"c\".avi"), QStringLiteral("他说：\"好\""),
                               QStringLiteral("張國榮, 梁朝偉"), {}, QStringLiteral("2001-01-01"),
                               QStringLiteral("第一行\r\n第二行\n") + QString(5000, QChar(0x5B57))};
        QVERIFY(AppendMovie(catalog.value(), hard));
    }
    QVERIFY(QDir().mkpath(target));
    // Opening the target creates its catalog, which receives the imported rows.
    QVERIFY(OpenCatalog(target));
    const QString csv = installation.Path(QStringLiteral("电影.csv"));

    const Outcome exported = installation.Run({QStringLiteral("export-csv"), csv, QStringLiteral("--encoding"), encoding,
                                               QStringLiteral("--folder"), source});
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.exitCode, 0);
    // 4 is the three rows importCsv's mid(3) takes MakeMediaFolder to leave, plus this one.
    QVERIFY2(exported.out.startsWith(QStringLiteral("已导出 4 部电影到：%1").arg(csv)), qPrintable(exported.out));
    const QByteArray bytes = ReadFile(csv);
    QVERIFY2(bytes.startsWith(starts), bytes.left(20).constData());
    // The whole GBK export must decode with no error and still hold a known title.
    if (encoding == QLatin1String("gbk")) {
        QStringDecoder gbk("GBK");
        QVERIFY(QString(gbk(bytes)).contains(QStringLiteral("第七颗月亮")));
        QVERIFY(!gbk.hasError());
    }

    const Outcome imported = installation.Run({QStringLiteral("import-csv"), csv, QStringLiteral("--folder"), target});
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.exitCode, 0);
    const QStringList lines = Lines(imported.out);
    QCOMPARE(lines.first(), QStringLiteral("编码：%1").arg(detected));
    QCOMPARE(lines.last(), QStringLiteral("读取 4 行，添加 4 行，跳过 0 行。"));
    // Every column of every row must come back unchanged.
    QCOMPARE(MovieRows(target), MovieRows(source));
}

// Rows with the wrong number of fields import nothing unless skipped; a GBK
// file with the window's Chinese captions is found to be GB18030.
void CatalogToolTransferTest::importCsv_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("added");   // titles after the three there
    QTest::addColumn<QString>("reported");    // a text of stdout (exit 0) or stderr (exit 1)

    const QByteArray bad = "type,ul,name,man,page,date,note\r\n"
                           "剧情,,甲,,,2001-01-01,\r\n"
                           "剧情,,乙\r\n"
                           "剧情,,丙,,,2001-01-03,\r\n";
    QTest::newRow("a bad row refuses the file") << bad << QStringList{} << 1 << QStringList{}
                                                << QStringLiteral("第 3 行");
    // The counts cover data rows only: three read, one skipped.
    QTest::newRow("a bad row skipped") << bad << QStringList{"--skip-bad-rows"} << 0
                                       << QStringList{QStringLiteral("甲"), QStringLiteral("丙")}
                                       << QStringLiteral("读取 3 行，添加 2 行，跳过 1 行。\n第 3 行：有 3 个字段，表头有 7 个");
    QStringEncoder gbk("GBK");
    // A GBK file without a mark whose header uses the Chinese captions.
    const QByteArray chinese = gbk(QStringLiteral("类型,片名,收录日期\r\n喜剧,大话西游,1995-02-04\r\n"));
    QTest::newRow("GBK with the window's captions") << chinese << QStringList{} << 0
                                                    << QStringList{QStringLiteral("大话西游")}
                                                    << QStringLiteral("编码：GB18030");
    QTest::newRow("encoding chosen") << chinese << QStringList{"--encoding", "gbk"} << 0
                                     << QStringList{QStringLiteral("大话西游")} << QStringLiteral("编码：GBK");
    // The explicit length keeps the bytes after the first NUL, which the char-pointer constructor
    // would cut off.
    QTest::newRow("not CSV") << QByteArray("\x00\x01\x02type\x00", 8) << QStringList{} << 1 << QStringList{}
                             << QStringLiteral("NUL");
    // A header column that is neither one of the seven nor in the catalog is
    // a typo until the operator says otherwise; a row id's name never goes in.
    const QByteArray misspelt = QStringLiteral("name,tpye\r\n新片,动作\r\n").toUtf8();
    QTest::newRow("a misspelt column refuses the file") << misspelt << QStringList{} << 1 << QStringList{}
                                                        << QStringLiteral("列 tpye 既不是目录的七列");
    // With --add-columns the new column is accepted and the row added.
    QTest::newRow("a new column added when asked") << misspelt << QStringList{"--add-columns"} << 0
                                                   << QStringList{QStringLiteral("新片")} << QStringLiteral("添加 1 行");
    // A row-id name is refused even with --add-columns.
    QTest::newRow("a column named like the row id") << QStringLiteral("name,RowId\r\n新片,7\r\n").toUtf8()
                                                    << QStringList{"--add-columns"} << 1 << QStringList{}
                                                    << QStringLiteral("“RowId” 是行号的名字");
    QTest::newRow("a column named like the row id, other spelling")
        << QStringLiteral("_ROWID_,name\r\n7,新片\r\n").toUtf8() << QStringList{"--add-columns"} << 1 << QStringList{}
        << QStringLiteral("“_ROWID_” 是行号的名字");
    // Text the encoding cannot decode is refused with its place, never replaced.
    const QByteArray mixed = QStringLiteral("type,name\r\n剧情,甲\r\n剧情,").toUtf8() + gbk(QStringLiteral("乙"))
                             + QStringLiteral("\r\n剧情,丙\r\n剧情,丁\r\n").toUtf8();
    QTest::newRow("UTF-8 with one GBK line") << mixed << QStringList{} << 1 << QStringList{}
                                             << QStringLiteral("第 3 行第 4 个字符处不是有效的 UTF-8 文字");
    const QByteArray undecodable = gbk(QStringLiteral("类型,片名\r\n喜剧,")) + QByteArray("\x81\x20\r\n");
    QTest::newRow("GBK with bytes GBK cannot decode") << undecodable << QStringList{"--encoding", "gbk"} << 1
                                                      << QStringList{} << QStringLiteral("第 2 行第 4 个字符处不是有效的 GBK 文字");
    QTest::newRow("GB18030 with bytes it cannot decode") << undecodable << QStringList{} << 1 << QStringList{}
                                                         << QStringLiteral("第 2 行第 4 个字符处不是有效的 GB18030 文字");
    // A UTF-8 byte-order mark is refused when GBK is asked for.
    QTest::newRow("a UTF-8 byte-order mark read as GBK")
        << QByteArray("\xEF\xBB\xBFtype,name\r\n") + QStringLiteral("剧情,甲\r\n").toUtf8()
        << QStringList{"--encoding", "gbk"} << 1 << QStringList{} << QStringLiteral("字节顺序标记");
}

void CatalogToolTransferTest::importCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, added);
    QFETCH(QString, reported);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QString file = installation.Path(QStringLiteral("in.csv"));
    QVERIFY(WriteFile(file, csv));
    const QByteArray before = ReadFile(CatalogFileIn(folder));

    const Outcome outcome = installation.Run(QStringList{QStringLiteral("import-csv"), file, QStringLiteral("--folder"), folder} + options);
    QCOMPARE(outcome.exitCode, exitCode);
    // On success a backup holding the catalog's earlier bytes must exist.
    if (exitCode == 0) {
        QCOMPARE(outcome.err, QString());
        QVERIFY2(outcome.out.contains(reported), qPrintable(outcome.out));
        QVERIFY2(!PrintedBackup(outcome.out).isEmpty(), qPrintable(outcome.out));
        QCOMPARE(ReadFile(PrintedBackup(outcome.out)), before);
    } else {
        QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog import-csv：错误号：")), qPrintable(outcome.err));
        // A refusal is a single line.
        QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(outcome.err.contains(reported), qPrintable(outcome.err));
        // Failed imports leave the catalog byte for byte.
        QCOMPARE(ReadFile(CatalogFileIn(folder)), before);
    }
    // mid(3) skips the three rows MakeMediaFolder leaves.
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")).mid(3), added);
}

// An Access file's rows appended, the text of an Access 97 file read in
// GB18030 even when its header names another code page.
void CatalogToolTransferTest::importAccess_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected"); // the fixture's JSON
    QTest::addColumn<bool>("exact");

    // exact true means the imported column must equal the JSON; false in the last row means
    // reading in the header's code page must differ.
    QTest::newRow("Access 2000") << "tarvio-jet4.mdb" << QStringList{} << "name" << "tarvio-jet4.expected.json" << true;
    QTest::newRow("Access 2003") << "tarvio-2003.mdb" << QStringList{} << "note" << "tarvio-2003.expected.json" << true;
    QTest::newRow("Access 97, wrong code page in the header")
        << "jet3-gbk-cp1252-header.mdb" << QStringList{"--table", "Table1"} << "data1" << "jet3-gbk.expected.json" << true;
    QTest::newRow("Access 97 read in the header's code page")
        << "jet3-gbk-cp1252-header.mdb" << QStringList{"--table", "Table1", "--encoding", "header"} << "data1"
        << "jet3-gbk.expected.json" << false;
}

void CatalogToolTransferTest::importAccess()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    QFETCH(bool, exact);

    const Installation installation;
    QVERIFY(installation.IsValid());
    // Places the Access reader beside the tool so import-access can run it.
    QVERIFY(installation.AddBeside(QStringLiteral(SELVARO_ACCESS_READER)));
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray before = ReadFile(CatalogFileIn(folder));
    const QJsonObject json = ExpectedJson(expected);
    // The expected count comes from the fixture's JSON.
    const int rows = json.value(QStringLiteral("row_count")).toInt();
    QVERIFY(rows > 0);

    const Outcome outcome = installation.Run(
        QStringList{QStringLiteral("import-access"), QDir(Fixtures).filePath(file), QStringLiteral("--folder"), folder} + options);
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    // Every row is read and added, none skipped.
    QVERIFY2(outcome.out.endsWith(QStringLiteral("读取 %1 行，添加 %1 行，跳过 0 行。\n").arg(rows)), qPrintable(outcome.out));
    // The printed backup holds the catalog as it was before.
    QCOMPARE(ReadFile(PrintedBackup(outcome.out)), before);
    const QStringList imported = ColumnTexts(folder, column).mid(3);
    // Compares the match result with exact, so the header-code-page row passes only when its text
    // differs.
    QCOMPARE(imported == ExpectedColumn(json, column), exact);
}

// The folder's own tarvio.mdb in Access format becomes an SQLite catalog of
// the same rows; the original is kept beside it, byte for byte.
void CatalogToolTransferTest::convertOwnAccessCatalog()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    QVERIFY(installation.AddBeside(QStringLiteral(SELVARO_ACCESS_READER)));
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(QDir().mkpath(folder));
    const QString fixture = QDir(Fixtures).filePath(QStringLiteral("tarvio-jet4.mdb"));
    // The Access fixture sits where the catalog file is expected.
    QVERIFY(QFile::copy(fixture, CatalogFileIn(folder)));
    // The existing .access file forces the kept copy to take the next name, .access.1, instead of
    // replacing it.
    QVERIFY(WriteFile(CatalogFileIn(folder) + QStringLiteral(".access"), "an older copy the operator keeps"));

    const Outcome outcome = installation.Run({QStringLiteral("import-access"), QStringLiteral("tarvio.mdb"),
                                              QStringLiteral("--folder"), folder},
                                             ChildSetting{-1, false, folder});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    const QString kept = CatalogFileIn(folder) + QStringLiteral(".access.1");
    QVERIFY2(outcome.out.contains(QStringLiteral("原来的 Access 文件保存为：%1").arg(kept)), qPrintable(outcome.out));
    QCOMPARE(ReadFile(kept), ReadFile(fixture));
    // The operator's older copy is left as it was.
    QCOMPARE(ReadFile(CatalogFileIn(folder) + QStringLiteral(".access")), QByteArray("an older copy the operator keeps"));
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")), ExpectedColumn(ExpectedJson(QStringLiteral("tarvio-jet4.expected.json")),
                                                                          QStringLiteral("name")));
}

// A transfer that cannot be done says why in one line, exits 1, and leaves
// the catalog byte for byte, no file half written and no backup taken.
void CatalogToolTransferTest::refusals_data()
{
    // The placeholders are replaced in refusals before the run.
    QTest::addColumn<QStringList>("arguments"); // FIXTURES, ROOT and CATALOG stand for those paths
    // With 0 only the prefix is checked, not the error number.
    QTest::addColumn<int>("number");            // 0: whatever the reader says
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("Access file without mov") << QStringList{"import-access", "FIXTURES/tarvio-no-mov.mdb"} << 0
                                             << QStringLiteral("movies") << false;
    QTest::newRow("import-access of an SQLite file") << QStringList{"import-access", "CATALOG"} << 26
                                                     << QStringLiteral("不是 Access 数据库文件") << false;
    QTest::newRow("import-csv of an empty file") << QStringList{"import-csv", "ROOT/empty.csv"} << EINVAL
                                                 << QStringLiteral("是空文件") << false;
    QTest::newRow("import-csv of a file whose first line is no header")
        << QStringList{"import-csv", "ROOT/rows.csv"} << EINVAL << QStringLiteral("第 1 行不是目录的表头") << false;
    // Missing is missing, not a refused permission, whether the encoding is detected or given.
    QTest::newRow("import-csv of a file that is not there") << QStringList{"import-csv", "ROOT/nothing.csv"} << ENOENT
                                                            << QStringLiteral("不存在") << false;
    QTest::newRow("import-csv in UTF-8 of a file that is not there")
        << QStringList{"import-csv", "ROOT/nothing.csv", "--encoding", "utf-8"} << ENOENT << QStringLiteral("不存在") << false;
    // A FIFO would wait for a writer that never comes.
    QTest::newRow("import-csv of a FIFO") << QStringList{"import-csv", "ROOT/pipe.csv"} << EINVAL
                                          << QStringLiteral("命名管道") << false;
    QTest::newRow("import-csv in UTF-8 of a FIFO")
        << QStringList{"import-csv", "ROOT/pipe.csv", "--encoding", "utf-8"} << EINVAL << QStringLiteral("命名管道") << false;
    // empty.csv exists, so export refuses and points to --overwrite.
    QTest::newRow("export-csv over an existing file") << QStringList{"export-csv", "ROOT/empty.csv"} << EEXIST
                                                      << QStringLiteral("--overwrite") << false;
    // The title added in refusals holds a character that GBK cannot encode.
    QTest::newRow("export-csv in GBK of a character GBK lacks")
        << QStringList{"export-csv", "ROOT/out.csv", "--encoding", "gbk"} << EILSEQ << QStringLiteral("请改用 UTF-8 导出") << false;
    const QString readOnly = QStringLiteral("目录不能写入（只读）");
    QTest::newRow("import-csv in a read-only folder") << QStringList{"import-csv", "ROOT/empty.csv"} << EACCES << readOnly
                                                      << true;
    QTest::newRow("import-access in a read-only folder")
        << QStringList{"import-access", "FIXTURES/tarvio-jet4.mdb"} << EACCES << readOnly << true;
}

void CatalogToolTransferTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(bool, readOnly);

    const Installation installation;
    QVERIFY(installation.IsValid());
    QVERIFY(installation.AddBeside(QStringLiteral(SELVARO_ACCESS_READER)));
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    {
        Result<CatalogConnection> catalog = OpenCatalog(folder);
        QVERIFY(catalog);
        // This title gives the GBK export row a character it cannot write.
        QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("科幻"), {}, QStringLiteral("星际🎬之旅"), {}, {}, {}, {}}));
    }
    // A file with a data line but no header, for the header row.
    QVERIFY(WriteFile(installation.Path(QStringLiteral("empty.csv")), QByteArray()));
    QVERIFY(WriteFile(installation.Path(QStringLiteral("rows.csv")), QByteArray("剧情,英雄,2002-12-14\r\n")));
    // The FIFO for the named-pipe rows; reading it would block.
    QCOMPARE(::mkfifo(QFile::encodeName(installation.Path(QStringLiteral("pipe.csv"))).constData(), 0600), 0);
    ChildSetting setting;
    // The run also goes as an ordinary user, so ownership cannot get round the read-only folder.
    if (readOnly) {
        QVERIFY(MakeReadOnly(folder));
        setting.ordinaryUser = true;
    }
    const QByteArray catalogBefore = ReadFile(CatalogFileIn(folder));
    const QStringList folderBefore = Entries(folder);

    // The fixtures are copied where the ordinary user of a read-only run can
    // read them: the checkout may lie in a folder closed to that user (/root).
    const QString fixtures = installation.Path(QStringLiteral("fixtures"));
    QVERIFY(QDir().mkpath(fixtures));
    for (const QString& fixture : {QStringLiteral("tarvio-no-mov.mdb"), QStringLiteral("tarvio-jet4.mdb")}) {
        const QString copy = QDir(fixtures).filePath(fixture);
        QVERIFY(QFile::copy(QDir(Fixtures).filePath(fixture), copy));
        // Others may read the copies, which the ordinary user needs.
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    }
    // Others may enter and list the fixtures folder.
    QVERIFY(QFile::setPermissions(fixtures, QFile::permissions(fixtures) | QFile::ExeOther | QFile::ReadOther));
    // Taken after the fixtures are copied, so only what the run itself leaves is compared.
    const QStringList rootBefore = Entries(installation.Path(QString()));

    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("FIXTURES"), fixtures);
        argument.replace(QStringLiteral("ROOT"), installation.Path(QString()));
        argument.replace(QStringLiteral("CATALOG"), CatalogFileIn(folder));
    }
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder}, setting);
    // Write rights come back before any QCOMPARE, because a failing compare returns early and
    // would leave the folder read-only.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
    QFile::setPermissions(CatalogFileIn(folder), QFile::permissions(CatalogFileIn(folder)) | QFile::WriteOwner);
    QCOMPARE(outcome.exitCode, 1);
    const QString prefix = QStringLiteral("selvaro-catalog %1：错误号：").arg(arguments[0]);
    // number 0 checks only the prefix; otherwise the error number and the word before the
    // description must follow.
    QVERIFY2(outcome.err.startsWith(number ? prefix + QStringLiteral("%1，描述：").arg(number) : prefix), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(description), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(ReadFile(CatalogFileIn(folder)), catalogBefore);
    // No file half written in the installation root, such as out.csv.
    QCOMPARE(Entries(installation.Path(QString())), rootBefore);
    // Nothing new in the folder either: no backup for a change never made.
    QCOMPARE(Entries(folder), folderBefore);
    // The refused export left empty.csv empty.
    QCOMPARE(ReadFile(installation.Path(QStringLiteral("empty.csv"))), QByteArray());
}

QTEST_MAIN(CatalogToolTransferTest)
#include "tst_catalog_tool_transfer.moc"
