// selvaro-catalog scan, run as a server runs it: the proposal printed without
// a write, the CSV that import-csv reads back, --add after a backup and never
// twice, an unreachable movie folder, and files it must not write over.
#include "tests/cli/CatalogToolFixture.h"

#include <QTest>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

// Each slot rebuilds its catalog folder and movie share through makeFolder, so the slots share
// only m_install, and earlier runs leave nothing that a later one reads.
class tst_catalog_tool_scan : public QObject
{
    Q_OBJECT

private:
    // The installation that every run uses; Path gives locations inside it, and initTestCase
    // checks it once before any slot runs.
    Installation m_install;
    // The catalog folder, set by makeFolder and passed to each run as --folder.
    QString m_folder;
    // The local folder that stands for the movie share; touch creates files under it, and expected
    // output lines begin with this path.
    QString m_share;

    // Creates the parent folders first, so relative names with subfolders such as 动作/… work;
    // returns false if either step fails, so callers can wrap it in QVERIFY.
    bool touch(const QString& relative)
    {
        const QString file = QDir(m_share).filePath(relative);
        return QDir().mkpath(QFileInfo(file).absolutePath()) && WriteFile(file, "x");
    }

    // A catalog folder whose movie folder setting is a local folder with new
    // and known files.
    void makeFolder(const QString& movieFolder)
    {
        // Both folders are removed first because every slot calls this on the same installation,
        // and earlier slots add rows, CSV files and backups.
        m_folder = m_install.Path(QStringLiteral("media"));
        m_share = m_install.Path(QStringLiteral("share"));
        QDir(m_folder).removeRecursively();
        QDir(m_share).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        {
            // The inner block ends the connection's lifetime before the settings file is written
            // and any child run opens the catalog.
            Result<CatalogConnection> catalog = OpenCatalog(m_folder);
            QVERIFY(catalog.ok());
            // This one row names 英雄.mkv under the share with a backslash, so of the five files
            // touched below, one counts as already in the catalog.
            QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("动作"), m_share + QStringLiteral("\\英雄.mkv"),
                                                             QStringLiteral("英雄"), {}, {}, QStringLiteral("2024-01-08"), {}})
                        .ok());
        }
        // The settings are GBK text with CRLF line ends; movesnetpath takes the argument, so
        // unreachable can set a UNC path no one has mounted.
        QStringEncoder gbk("GBK");
        QVERIFY(WriteFile(SettingsFileIn(m_folder),
                          gbk(QStringLiteral("[设置]\r\nimagenetpath=%1\r\nmovesnetpath=%2\r\n")
                                  .arg(m_install.Path(QStringLiteral("pictures")), movieFolder))));
        QVERIFY(touch(QStringLiteral("英雄.mkv")));
        // In the proposal this file is typed 动作 after its folder and titled 功夫 from its file name.
        QVERIFY(touch(QStringLiteral("动作/[电影天堂www.dy2018.com]功夫BD国语中字.mkv")));
        // The two CD parts become one movie whose path joins both files with a semicolon.
        QVERIFY(touch(QStringLiteral("泰坦尼克号CD1.rmvb")));
        QVERIFY(touch(QStringLiteral("泰坦尼克号CD2.rmvb")));
        // A sample file is reported as skipped and never proposed.
        QVERIFY(touch(QStringLiteral("功夫-sample.mkv")));
        // Readable by "nobody", for the run that acts as one.
        for (const QString& folder : {m_install.Path(QString()), m_folder, m_share, m_share + QStringLiteral("/动作")})
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        // 0x6644 gives owner and user read and write and others read only, so the ordinary-user
        // run in proposalOnly can read the catalog and settings but not write them.
        QVERIFY(QFile::setPermissions(CatalogFileIn(m_folder), QFileDevice::Permissions(0x6644)));
        QVERIFY(QFile::setPermissions(SettingsFileIn(m_folder), QFileDevice::Permissions(0x6644)));
    }

private slots:
    // Every later slot depends on a usable installation, so a bad one stops the whole run here.
    void initTestCase() { QVERIFY(m_install.IsValid()); }

    // Without --add nothing is written, even by a user who could not write.
    void proposalOnly()
    {
        // Worked count: five files, one of them (英雄) already catalogued and one sample skipped;
        // the remaining three make two movies because the CD parts merge.
        makeFolder(m_install.Path(QStringLiteral("share")));
        const QByteArray before = Hash(CatalogFileIn(m_folder));
        const QStringList entries = Entries(m_folder);
        ChildSetting nobody;
        nobody.ordinaryUser = true;
        // The run is made as an ordinary user, so an attempted write would fail; the hash and
        // folder entries below show that none was tried.
        const Outcome outcome = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                               QStringLiteral("--type"), QStringLiteral("新片")}, nobody);
        QCOMPARE(outcome.exitCode, 0);
        const QStringList lines = outcome.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("类型\t片名\t电影文件\t图片\t演员\t标题来源"));
        // --type 新片 does not apply here: a file inside a subfolder takes the folder name as its
        // type, and proposal paths are written with backslashes after the share path.
        QCOMPARE(lines.at(1), QStringLiteral("动作\t功夫\t%1\\动作\\[电影天堂www.dy2018.com]功夫BD国语中字.mkv\t\t\t文件名").arg(m_share));
        // Only the movie at the share's root takes the --type value 新片.
        QCOMPARE(lines.at(2), QStringLiteral("新片\t泰坦尼克号\t%1\\泰坦尼克号CD1.rmvb;%1\\泰坦尼克号CD2.rmvb\t\t\t文件名").arg(m_share));
        // Skipped files are listed with forward slashes, unlike proposal rows.
        QVERIFY(outcome.out.contains(QStringLiteral("%1/功夫-sample.mkv\t样片、预告片或花絮，没有收录").arg(m_share)));
        QVERIFY(outcome.out.contains(QStringLiteral("新电影 2 部；影片文件 5 个，已在目录中 1 个；跳过 1 个")));
        QCOMPARE(Hash(CatalogFileIn(m_folder)), before);
        // Same entries means no backup or other file was left beside the catalog.
        QCOMPARE(Entries(m_folder), entries);
    }

    // The CSV goes back in through import-csv with the corrected title.
    void csvImportsBack()
    {
        makeFolder(m_install.Path(QStringLiteral("share")));
        const QString csv = m_install.Path(QStringLiteral("proposal.csv"));
        // A leftover file from an earlier run would make the scan refuse, as the end of this slot
        // shows.
        QFile::remove(csv);
        const Outcome written = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                               QStringLiteral("--csv"), csv});
        QCOMPARE(written.exitCode, 0);
        QByteArray bytes = ReadFile(csv);
        // The CSV begins with a UTF-8 byte-order mark and the seven quoted catalog columns, ending
        // in CRLF.
        QVERIFY(bytes.startsWith("\xef\xbb\xbf\"type\",\"ul\",\"name\",\"man\",\"page\",\"date\",\"note\"\r\n"));
        // Stands for an operator correcting a title before importing the proposal.
        bytes.replace("\"功夫\"", "\"功夫（周星驰）\"");
        QVERIFY(QFile::remove(csv));
        QVERIFY(WriteFile(csv, bytes));
        const Outcome imported = m_install.Run({QStringLiteral("import-csv"), csv, QStringLiteral("--folder"), m_folder});
        QCOMPARE(imported.exitCode, 0);
        // The existing row comes first, then the imported rows in proposal order.
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("name")),
                 QStringList({QStringLiteral("英雄"), QStringLiteral("功夫（周星驰）"), QStringLiteral("泰坦尼克号")}));

        // An existing file is not replaced.
        const QByteArray kept = Hash(csv);
        const Outcome again = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                             QStringLiteral("--csv"), csv});
        // Exit 1 with the same hash: the scan refuses to replace an existing CSV.
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(Hash(csv), kept);
    }

    // The proposal never lands on the operator's own files, however the path is spelled.
    void csvNeverOnOperatorFiles_data()
    {
        QTest::addColumn<QString>("target");
        // Targets are relative to the installation; link.csv is a symbolic link that the slot
        // points at the catalog.
        QTest::newRow("catalog") << "media/tarvio.mdb";
        QTest::newRow("settings") << "media/mediaserver.ini";
        QTest::newRow("link to catalog") << "link.csv";
    }

    void csvNeverOnOperatorFiles()
    {
        QFETCH(QString, target);
        makeFolder(m_install.Path(QStringLiteral("share")));
        QFile::remove(m_install.Path(QStringLiteral("link.csv")));
        // The link makes a harmless-looking .csv name lead to the catalog, which must be refused
        // like the catalog's own path.
        QVERIFY(QFile::link(CatalogFileIn(m_folder), m_install.Path(QStringLiteral("link.csv"))));
        const QByteArray catalog = Hash(CatalogFileIn(m_folder));
        const QByteArray settings = Hash(SettingsFileIn(m_folder));
        const Outcome outcome = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                               QStringLiteral("--csv"), m_install.Path(target)});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QStringLiteral("本程序写出的文件不会替换它")), qPrintable(outcome.err));
        QCOMPARE(Hash(CatalogFileIn(m_folder)), catalog);
        QCOMPARE(Hash(SettingsFileIn(m_folder)), settings);
    }

    // --add: a backup first, one addition; a second scan adds nothing more.
    void addOnce()
    {
        makeFolder(m_install.Path(QStringLiteral("share")));
        // After the backup, the two proposals are added, the 功夫 row typed 动作 from its folder and
        // the 泰坦尼克号 row typed 新片.
        const Outcome first = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                             QStringLiteral("--add"), QStringLiteral("--type"), QStringLiteral("新片")});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("添加了 2 部新电影")), qPrintable(first.out));
        // PrintedBackup takes the backup path from stdout; the file must exist after a successful
        // --add.
        QVERIFY(QFileInfo::exists(PrintedBackup(first.out)));
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("type")),
                 QStringList({QStringLiteral("动作"), QStringLiteral("动作"), QStringLiteral("新片")}));

        // Without --type, and with both movies now catalogued, nothing is proposed.
        const Outcome second = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                              QStringLiteral("--add")});
        QCOMPARE(second.exitCode, 0);
        QVERIFY(second.out.contains(QStringLiteral("新电影 0 部")));
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("name")).size(), 3);
    }

    // What scan --add adds, the check finds; a second scan proposes nothing.
    // Names that could not be stored as themselves are skipped, never stored;
    // rows spelling their paths with "." and ".." are the files they lead to.
    void addedIsFound()
    {
        makeFolder(m_install.Path(QStringLiteral("share")));
        // The sample is never added, so check would report it as a stray file and spoil the
        // no-findings test below.
        QVERIFY(QFile::remove(QDir(m_share).filePath(QStringLiteral("功夫-sample.mkv")))); // a stray of its own
        // Three of these names cannot be stored as themselves (a semicolon, a newline, a
        // backslash); F4 and F5 are catalogued below through dotted paths, and 霸王别姬 is ordinary.
        for (const QString& file : {QStringLiteral("A;B/阿甘正传.mkv"), QStringLiteral("line\nfeed/肖申克的救赎.mkv"),
                                    QStringLiteral("杂/Back\\slash.Movie.2001.mkv"), QStringLiteral("sub/F4.mkv"),
                                    QStringLiteral("sub/F5.mkv"), QStringLiteral("杂/霸王别姬.1993.mkv")})
            QVERIFY2(touch(file), qPrintable(file));
        {
            Result<CatalogConnection> catalog = OpenCatalog(m_folder);
            QVERIFY(catalog.ok());
            // Rows using . and .. must be recognised as the F4 and F5 files, or the scan would
            // propose them again.
            for (const QString& row : {QStringLiteral("\\sub\\..\\sub\\F4.mkv"), QStringLiteral("\\.\\sub\\F5.mkv")})
                QVERIFY(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("动作"), m_share + row, row, {}, {},
                                                                 QStringLiteral("2024-01-08"), {}})
                            .ok());
        }
        const QStringList scan{QStringLiteral("scan"), QStringLiteral("--folder"), m_folder, QStringLiteral("--add"),
                               QStringLiteral("--no-backup")};
        const Outcome first = m_install.Run(scan);
        QCOMPARE(first.exitCode, 0);
        // Worked count: 功夫, 泰坦尼克号 and 霸王别姬 are added, giving six rows together with 英雄, F4 and F5.
        QVERIFY2(first.out.contains(QStringLiteral("添加了 3 部新电影")), qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("%1/A;B/阿甘正传.mkv\t所在文件夹的名字含有分号").arg(m_share)), qPrintable(first.out));
        // In the output the newline in the folder name shows as a space.
        QVERIFY2(first.out.contains(QStringLiteral("%1/line feed/肖申克的救赎.mkv\t所在文件夹的名字含有分号或控制字符").arg(m_share)),
                 qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("%1/杂/Back\\slash.Movie.2001.mkv\t文件名含有反斜杠").arg(m_share)),
                 qPrintable(first.out));
        const QStringList files = ColumnTexts(m_folder, QStringLiteral("ul"));
        QCOMPARE(files.size(), 6);
        for (const QString& file : files)
            QVERIFY2(!file.contains(QLatin1Char(';')) || file.contains(QStringLiteral("泰坦尼克号")), qPrintable(file));

        const Outcome check = m_install.Run({QStringLiteral("check"), QStringLiteral("--folder"), m_folder});
        for (const QString& line : check.out.split(QLatin1Char('\n'))) {
            for (const QString& kind : {QStringLiteral("缺失\t"), QStringLiteral("多余文件\t"), QStringLiteral("共用影片文件\t")})
                QVERIFY2(!line.startsWith(kind), qPrintable(check.out));
        }
        // Seven paths: six rows, one of which has two parts.
        QVERIFY2(check.out.contains(QStringLiteral("7 个路径中 7 个存在")), qPrintable(check.out));

        const Outcome second = m_install.Run(scan);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.out.contains(QStringLiteral("新电影 0 部")), qPrintable(second.out));
        // The second scan changes no stored path.
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("ul")), files);
    }

    // A movie folder that cannot be reached proposes nothing and fails.
    void unreachable()
    {
        // A UNC path to a share that is not mounted.
        makeFolder(QStringLiteral("\\\\nowhere\\movies"));
        const Outcome outcome = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                               QStringLiteral("--add")});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(QStringLiteral("无法访问 \\\\nowhere\\movies：共享 \\\\nowhere\\movies 没有挂载")),
                 qPrintable(outcome.err));
        // The count is still printed on stdout while the error goes to stderr.
        QVERIFY(outcome.out.contains(QStringLiteral("新电影 0 部")));
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("name")), QStringList({QStringLiteral("英雄")}));
        // No backup path is printed, because nothing was added.
        QVERIFY(PrintedBackup(outcome.out).isEmpty());
    }

    // --type follows the rule of every place that takes a type: refused
    // before anything is read, with its number, and nothing written.
    void typeRule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("why");
        QTest::newRow("newline") << QStringLiteral("新\n片") << QStringLiteral("换行符");
        QTest::newRow("tab") << QStringLiteral("新\t片") << QStringLiteral("制表符");
        // U+2028, the Unicode line separator, counts as a line break, as \n does.
        QTest::newRow("line separator") << (QStringLiteral("新") + QChar(0x2028) + QStringLiteral("片")) << QStringLiteral("换行符");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << QStringLiteral("类型太长");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("类型不能为空");
        // A null QString is refused the same way as spaces only.
        QTest::newRow("empty") << QString() << QStringLiteral("类型不能为空");
    }

    void typeRule()
    {
        QFETCH(QString, type);
        QFETCH(QString, why);
        makeFolder(m_install.Path(QStringLiteral("share")));
        const QByteArray before = Hash(CatalogFileIn(m_folder));
        const Outcome outcome = m_install.Run({QStringLiteral("scan"), QStringLiteral("--folder"), m_folder,
                                               QStringLiteral("--add"), QStringLiteral("--type"), type});
        QCOMPARE(outcome.exitCode, 1);
        // Each refusal must name its reason and contain the word for error.
        QVERIFY2(outcome.err.contains(why) && outcome.err.contains(QStringLiteral("错误")), qPrintable(outcome.err));
        // --add is given, so an unchanged hash shows the type was refused before any write.
        QCOMPARE(Hash(CatalogFileIn(m_folder)), before);
        QVERIFY(PrintedBackup(outcome.out).isEmpty());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // These runs have no --folder; they are rejected as usage before any folder is read.
        QTest::newRow("date") << QStringList{QStringLiteral("--date"), QStringLiteral("yesterday")};
        // --csv and --add cannot be used together.
        QTest::newRow("csv and add") << QStringList{QStringLiteral("--csv"), QStringLiteral("x.csv"), QStringLiteral("--add")};
        QTest::newRow("argument") << QStringList{QStringLiteral("extra")};
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = m_install.Run(QStringList{QStringLiteral("scan")} + arguments);
        // 64 keeps usage errors apart from the exit 1 of refused work.
        QCOMPARE(outcome.exitCode, 64);
    }
};

QTEST_GUILESS_MAIN(tst_catalog_tool_scan)
#include "tst_catalog_tool_scan.moc"
