// A catalog started on a server without a display: init, the imports that
// make the catalog they fill, the listing, and the way from an Access
// catalog named wherever one is met.
#include "tests/cli/CatalogToolFixture.h"

#include <QTest>

#include <sqlite3.h>

#include <cerrno>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

const QString Fixtures = QStringLiteral(SELVARO_ACCESS_FIXTURES);

// The schema of the catalog in `folder`, one statement a line, in a stable
// order: what two catalogs made the same way share.
QStringList Schema(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList statements;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name", -1, &statement,
                               nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                statements << QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))),
                                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return statements;
}

// A copy of an Access fixture in a folder of the test's own, readable by the
// ordinary user a run may act as (the checkout may lie in a closed /root).
QString CopyFixture(const Installation& installation, const QString& name)
{
    const QString copy = installation.Path(name);
    if (!QFile::copy(QDir(Fixtures).filePath(name), copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return copy;
}

} // namespace

class CatalogToolInitTest : public QObject
{
    Q_OBJECT

private slots:
    void initMakesWhatTheWindowMakes();
    void initRefusals_data();
    void initRefusals();
    void importMakesTheCatalog_data();
    void importMakesTheCatalog();
    void failedImportLeavesNoCatalog();
    void importBesideBackupsOfADeletedCatalog();
    void list();
    void listOneLineAMovie();
    void accessCatalogNamesTheConversion_data();
    void accessCatalogNamesTheConversion();
};

// init makes the catalog that opening a folder without one makes (the
// window's 新建), prints its path, and nothing else appears in the folder.
void CatalogToolInitTest::initMakesWhatTheWindowMakes()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("新 目录"));
    const QString reference = installation.Path(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(reference));
    QVERIFY(OpenCatalog(reference));

    const Outcome outcome = installation.Run({QStringLiteral("init"), QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("已新建空的电影目录：%1\n").arg(CatalogFileIn(folder)));
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("tarvio.mdb")});
    QVERIFY(!Schema(CatalogFileIn(folder)).isEmpty());
    QCOMPARE(Schema(CatalogFileIn(folder)), Schema(CatalogFileIn(reference)));
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")), QStringList());

    // And the new catalog is one the other commands take.
    const Outcome info = installation.Run({QStringLiteral("info"), QStringLiteral("--folder"), folder});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.contains(QStringLiteral("电影：0 部")), qPrintable(info.out));
}

// Where tarvio.mdb is there in any form, or the folder cannot be written,
// init refuses and changes nothing.
void CatalogToolInitTest::initRefusals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::newRow("a catalog is there") << "catalog" << EEXIST << QStringLiteral("目录中已经有目录文件");
    QTest::newRow("a file that is no catalog") << "garbage" << EEXIST << QStringLiteral("目录中已经有目录文件");
    QTest::newRow("a link that leads nowhere") << "dangling" << EEXIST << QStringLiteral("目录中已经有目录文件");
    QTest::newRow("a read-only folder") << "readonly" << EACCES << QStringLiteral("目录不能写入（只读）");
}

void CatalogToolInitTest::initRefusals()
{
    QFETCH(QString, layout);
    QFETCH(int, number);
    QFETCH(QString, description);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    ChildSetting setting;
    if (layout == QLatin1String("catalog")) {
        QVERIFY(MakeMediaFolder(folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
        if (layout == QLatin1String("garbage"))
            QVERIFY(WriteFile(CatalogFileIn(folder), QByteArray(4096, 'x')));
        if (layout == QLatin1String("dangling"))
            QVERIFY(QFile::link(installation.Path(QStringLiteral("elsewhere/tarvio.mdb")), CatalogFileIn(folder)));
    }
    if (layout == QLatin1String("readonly")) {
        if (::geteuid() != 0)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        setting.ordinaryUser = true;
    }
    const QByteArray before = ReadFile(CatalogFileIn(folder));
    const QStringList entriesBefore = Entries(folder);

    const Outcome outcome = installation.Run({QStringLiteral("init"), QStringLiteral("--folder"), folder}, setting);
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog init：错误号：%1，描述：").arg(number)), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(description), qPrintable(outcome.err));
    QCOMPARE(outcome.out, QString());
    QCOMPARE(Entries(folder), entriesBefore);
    QCOMPARE(ReadFile(CatalogFileIn(folder)), before);
    QVERIFY(!QFileInfo::exists(installation.Path(QStringLiteral("elsewhere"))));
}

// An import into a folder without a catalog makes it first, says so, and
// takes no backup of the empty catalog it just made.
void CatalogToolInitTest::importMakesTheCatalog_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the source's path
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("csv"); // the source's bytes when it is a CSV file

    QTest::newRow("import-csv") << QStringList{"import-csv", "FILE"} << QStringLiteral("movies.csv")
                                << QByteArray("type,name,date\r\n科幻,第七颗月亮,2024-01-08\r\n动作,长街追风,2024-01-09\r\n");
    QTest::newRow("import-access") << QStringList{"import-access", "FILE"} << QStringLiteral("tarvio-jet4.mdb")
                                   << QByteArray();
}

void CatalogToolInitTest::importMakesTheCatalog()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, source);
    QFETCH(QByteArray, csv);

    const Installation installation;
    QVERIFY(installation.IsValid());
    QVERIFY(installation.AddBeside(QStringLiteral(SELVARO_ACCESS_READER)));
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = csv.isEmpty() ? CopyFixture(installation, source) : installation.Path(source);
    QVERIFY(!file.isEmpty());
    if (!csv.isEmpty())
        QVERIFY(WriteFile(file, csv));
    arguments.replaceInStrings(QStringLiteral("FILE"), file);

    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.out.startsWith(QStringLiteral("已新建电影目录：%1\n").arg(CatalogFileIn(folder)))
                 || outcome.out.contains(QStringLiteral("\n已新建电影目录：%1\n").arg(CatalogFileIn(folder))),
             qPrintable(outcome.out));
    QCOMPARE(PrintedBackup(outcome.out), QString());
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("tarvio.mdb")});
    QVERIFY(ColumnTexts(folder, QStringLiteral("name")).size() >= 2);
    if (!csv.isEmpty())
        QCOMPARE(ColumnTexts(folder, QStringLiteral("name")), (QStringList{QStringLiteral("第七颗月亮"), QStringLiteral("长街追风")}));
}

// An import that fails never puts its catalog in place: the folder is as it
// was.
void CatalogToolInitTest::failedImportLeavesNoCatalog()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = installation.Path(QStringLiteral("rows.csv"));
    // A header the import accepts, then a row with too many fields.
    QVERIFY(WriteFile(file, QByteArray("type,name,date\r\n科幻,第七颗月亮,2024-01-08,多余\r\n")));

    const Outcome outcome =
        installation.Run({QStringLiteral("import-csv"), file, QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(!outcome.out.contains(QStringLiteral("已新建")), qPrintable(outcome.out));
    QCOMPARE(Entries(folder), QStringList());
}

// A folder whose catalog was deleted, with its backups beside it: the import
// does not start a new catalog over the backups' heads, it names the
// restore (and init, for a new one on purpose).
void CatalogToolInitTest::importBesideBackupsOfADeletedCatalog()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const Outcome backup = installation.Run({QStringLiteral("backup"), QStringLiteral("--folder"), folder});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY(QFile::remove(CatalogFileIn(folder)));
    const QString file = installation.Path(QStringLiteral("movies.csv"));
    QVERIFY(WriteFile(file, QByteArray("type,name\r\n科幻,第七颗月亮\r\n")));
    const QStringList before = Entries(folder);

    const Outcome outcome = installation.Run({QStringLiteral("import-csv"), file, QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(QStringLiteral("selvaro-catalog restore")), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(QStringLiteral("selvaro-catalog init")), qPrintable(outcome.err));
    QCOMPARE(Entries(folder), before);

    // init is that choice made on purpose.
    const Outcome init = installation.Run({QStringLiteral("init"), QStringLiteral("--folder"), folder});
    QCOMPARE(init.exitCode, 0);
    QVERIFY(QFileInfo::exists(CatalogFileIn(folder)));
}

// list: every movie in the window's order, by row id, read only.
void CatalogToolInitTest::list()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray before = Hash(CatalogFileIn(folder));
    const QStringList entriesBefore = Entries(folder);

    const Outcome all = installation.Run({QStringLiteral("list"), QStringLiteral("--folder"), folder});
    QCOMPARE(all.err, QString());
    QCOMPARE(all.exitCode, 0);
    // Types in pinyin order (动作 before 科幻), table order within a type.
    QCOMPARE(all.out, QStringLiteral("2\t动作\t长街追风\t2024-01-08\n"
                                     "1\t科幻\t第七颗月亮\t2024-01-08\n"
                                     "3\t科幻\t时间借贷所\t2024-01-08\n"));
    const Outcome limited =
        installation.Run({QStringLiteral("list"), QStringLiteral("--limit"), QStringLiteral("1"), QStringLiteral("--folder"), folder});
    QCOMPARE(limited.exitCode, 0);
    QCOMPARE(limited.out, QStringLiteral("2\t动作\t长街追风\t2024-01-08\n"));
    const Outcome wrong =
        installation.Run({QStringLiteral("list"), QStringLiteral("--limit"), QStringLiteral("-1"), QStringLiteral("--folder"), folder});
    QCOMPARE(wrong.exitCode, 64);
    QCOMPARE(Hash(CatalogFileIn(folder)), before);
    QCOMPARE(Entries(folder), entriesBefore);
}

// A stored tab, CR, LF, NUL or line separator never splits a movie's line
// nor adds a field: each is shown as a space, as the scan's report shows it.
void CatalogToolInitTest::listOneLineAMovie()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    {
        Result<CatalogConnection> catalog = OpenCatalog(folder);
        QVERIFY(catalog.ok());
        const QString title = QStringLiteral("甲\r\n乙") + QChar(0) + QStringLiteral("丙") + QChar(0x2028)
                              + QStringLiteral("丁\x1b");
        QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("剧\t情"), {}, title, {}, {},
                                                         QStringLiteral("2024-01-08\n"), {}})
                    .ok());
    }
    const Outcome all = installation.Run({QStringLiteral("list"), QStringLiteral("--folder"), folder});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.out, QStringLiteral("2\t动作\t长街追风\t2024-01-08\n"
                                     "4\t剧 情\t甲  乙 丙 丁 \t2024-01-08 \n"
                                     "1\t科幻\t第七颗月亮\t2024-01-08\n"
                                     "3\t科幻\t时间借贷所\t2024-01-08\n"));
}

// An Access tarvio.mdb: every command that meets it says how to convert it.
void CatalogToolInitTest::accessCatalogNamesTheConversion_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("info") << QStringList{"info"};
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("backup") << QStringList{"backup"};
    QTest::newRow("export-csv") << QStringList{"export-csv", "ROOT/out.csv"};
    QTest::newRow("import-csv") << QStringList{"import-csv", "ROOT/movies.csv"};
}

void CatalogToolInitTest::accessCatalogNamesTheConversion()
{
    QFETCH(QStringList, arguments);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QDir(Fixtures).filePath(QStringLiteral("tarvio-jet4.mdb")), CatalogFileIn(folder)));
    QVERIFY(WriteFile(installation.Path(QStringLiteral("movies.csv")), QByteArray("type,name\r\n科幻,第七颗月亮\r\n")));
    arguments.replaceInStrings(QStringLiteral("ROOT"), installation.Path(QString()));
    const QByteArray before = Hash(CatalogFileIn(folder));

    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(QStringLiteral("selvaro-catalog import-access %1").arg(CatalogFileIn(folder))),
             qPrintable(outcome.err));
    QCOMPARE(Hash(CatalogFileIn(folder)), before);
    QVERIFY(!QFileInfo::exists(installation.Path(QStringLiteral("out.csv"))));
}

QTEST_MAIN(CatalogToolInitTest)
#include "tst_catalog_tool_init.moc"
