// selvaro-catalog as a server runs it: its command line, its exit codes, and
// info on the folders an operator has.
#include "tests/cli/CatalogToolFixture.h"

#include <QTest>

#include <algorithm>
#include <cerrno>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// The lines info prints for a folder made by MakeMediaFolder: its three movies of two types and
// the two paths its settings file holds. The third line is never compared as written here; info()
// checks only its prefix and removes it from both lists.
QStringList infoLines(const QString& folder)
{
    return {QStringLiteral("目录：%1").arg(folder),
            QStringLiteral("目录文件：%1/tarvio.mdb").arg(folder),
            QStringLiteral("格式：（由写入它的 SQLite 版本而定）"),
            QStringLiteral("电影：3 部"),
            QStringLiteral("类型：2 类"),
            QStringLiteral("设置文件：%1/mediaserver.ini").arg(folder),
            QStringLiteral("图片网络路径（imagenetpath）：\\\\srv\\图片"),
            QStringLiteral("电影文件网络路径（movesnetpath）：\\\\srv\\电影")};
}

} // namespace

// Each slot builds its own Installation, so every run starts with an empty home and no remembered
// folder unless the slot writes one.
class CatalogToolTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void helpFitsATerminal_data();
    void helpFitsATerminal();
    void info();
    void folderByRule_data();
    void folderByRule();
    void infoFailures_data();
    void infoFailures();
    void fileSizeLimit();
};

// Help and version on standard output with 0; a wrong command line names the
// problem and shows the usage on standard error with 64; neither needs a
// display or a catalog.
void CatalogToolTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a text standard output holds; empty: none at all
    QTest::addColumn<QString>("err"); // a text standard error holds; empty: none at all

    // Only the start of the overview's usage line, which the "overview shown with the problem" row
    // expects on standard error.
    const QString usage = QStringLiteral("用法：selvaro-catalog");
    // The overview must list info set off by two spaces on each side, and write nothing to
    // standard error.
    QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("  info  ") << QString();
    // The version is joined into the literal when compiling, so the whole line, newline included,
    // must appear.
    QTest::newRow("version") << QStringList{"-v"} << 0 << QStringLiteral("selvaro-catalog " SELVARO_VERSION "\n") << QString();
    QTest::newRow("help of a subcommand") << QStringList{"info", "--help"} << 0 << QStringLiteral("用法：selvaro-catalog info [选项]")
                                          << QString();
    QTest::newRow("no command") << QStringList{} << 64 << QString() << QStringLiteral("缺少命令");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 64 << QString() << QStringLiteral("未知的命令：frobnicate");
    // An option valid for info is still refused when it comes before the command.
    QTest::newRow("option before the command") << QStringList{"--folder", "/srv", "info"} << 64 << QString()
                                                << QStringLiteral("命令之前的未知选项：--folder");
    // Only the option's name is looked for, so the message around it may be worded freely.
    QTest::newRow("unknown option") << QStringList{"info", "--bogus"} << 64 << QString() << QStringLiteral("bogus");
    QTest::newRow("extra argument") << QStringList{"info", "/srv"} << 64 << QString() << QStringLiteral("多余的参数：/srv");
    QTest::newRow("folder without its value") << QStringList{"info", "--folder"} << 64 << QString() << QStringLiteral("folder");
    // A value that is given but empty is refused with its own message, apart from a --folder with
    // no value at all.
    QTest::newRow("empty folder") << QStringList{"info", "--folder", ""} << 64 << QString()
                                  << QStringLiteral("--folder 后面需要一个目录");
    // The same arguments as "unknown option", checked this time for the command's usage printed
    // after the problem.
    QTest::newRow("usage shown with the problem") << QStringList{"info", "--bogus"} << 64 << QString()
                                                  << QStringLiteral("用法：selvaro-catalog info");
    QTest::newRow("overview shown with the problem") << QStringList{"frobnicate"} << 64 << QString() << usage;
    QTest::newRow("help of a subcommand with arguments") << QStringList{"move-paths", "--help"} << 0
                                                         << QStringLiteral("用法：selvaro-catalog move-paths [选项] OLD NEW")
                                                         << QString();
    QTest::newRow("restore without its file") << QStringList{"restore"} << 64 << QString() << QStringLiteral("缺少参数");
    QTest::newRow("move-paths with one folder") << QStringList{"move-paths", "\\\\srv\\a"} << 64 << QString()
                                                << QStringLiteral("缺少参数");
    // Both flags together are refused even though OLD and NEW are both given.
    QTest::newRow("move-paths of pictures and movies only") << QStringList{"move-paths", "--pictures", "--movies", "a", "b"}
                                                            << 64 << QString()
                                                            << QStringLiteral("--pictures 和 --movies 只能选一个");
}

void CatalogToolTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Installation installation;
    QVERIFY(installation.IsValid());
    // Run leaves exitCode at -1 when the child hangs past 60 seconds or ends by a signal, so those
    // fail this compare.
    const Outcome outcome = installation.Run(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    // An empty expected text means the stream must be empty, not merely lacking some text.
    if (out.isEmpty())
        QCOMPARE(outcome.out, QString());
    else
        QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out));
    if (err.isEmpty())
        QCOMPARE(outcome.err, QString());
    else
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
    // XDG_CONFIG_HOME points at this folder, so its absence shows that neither help nor a refused
    // command line wrote any settings.
    QVERIFY(!QDir(installation.Path(QStringLiteral("config"))).exists());
}

// Every help fits a terminal of 80 columns (a Chinese character takes two)
// and breaks no name or word in two.
void CatalogToolTest::helpFitsATerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("whole"); // texts that must stand on one line

    QTest::newRow("overview") << QStringList{"--help"} << QStringList{"selvaro-catalog --version", "mediaserver.ini"};
    QTest::newRow("import-csv") << QStringList{"import-csv", "--help"}
                                << QStringList{"type,ul,name,man,page,date,note", "--skip-bad-rows", "gb18030"};
    QTest::newRow("import-access") << QStringList{"import-access", "--help"} << QStringList{"tarvio.mdb", "--encoding"};
    // The remaining commands are checked only for width and for --folder standing whole.
    for (const char* command : {"info", "init", "list", "backup", "restore", "move-paths", "check", "export-csv"})
        QTest::newRow(command) << QStringList{QString::fromLatin1(command), QStringLiteral("--help")}
                               << QStringList{QStringLiteral("--folder")};
}

void CatalogToolTest::helpFitsATerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, whole);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const Outcome outcome = installation.Run(arguments);
    QCOMPARE(outcome.exitCode, 0);
    // The empty piece after the final newline counts 0 columns and passes.
    const QStringList lines = outcome.out.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        int columns = 0;
        // Each code unit from 0x2E80 up counts 2 unless it is a low surrogate, others 1: "格式：" is
        // three such units, so 6 columns.
        for (const QChar c : line)
            columns += c.unicode() >= 0x2E80 && !c.isLowSurrogate() ? 2 : 1;
        QVERIFY2(columns <= 80, qPrintable(QStringLiteral("%1 columns: %2").arg(columns).arg(line)));
    }
    // Each listed text must sit whole on some single line, so one wrapped across two lines fails.
    for (const QString& text : whole)
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); }),
                 qPrintable(text + QLatin1Char('\n') + outcome.out));
}

// What the folder holds, one line each, and the catalog left as it was.
void CatalogToolTest::info()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    // A name with a space and Chinese characters, so info must print the path exactly as given.
    const QString folder = installation.Path(QStringLiteral("媒体 服务器"));
    QVERIFY(MakeMediaFolder(folder));
    // The catalog's hash and the folder's entries are taken first, so a rewritten catalog or a
    // journal, lock or backup file left behind by info fails.
    const QByteArray catalogBefore = Hash(CatalogFileIn(folder));
    const QStringList entriesBefore = Entries(folder);

    const Outcome outcome = installation.Run({QStringLiteral("info"), QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    QStringList lines = outcome.out.split(QLatin1Char('\n'));
    // The output ends in a newline, which leaves one empty piece last.
    QCOMPARE(lines.takeLast(), QString());
    QStringList expected = infoLines(folder);
    QCOMPARE(lines.size(), expected.size());
    // The format line names the SQLite version that wrote the catalog, so only its start is
    // checked before the line is dropped from both lists at the same index.
    QVERIFY2(lines[2].startsWith(QStringLiteral("格式：SQLite 3（由 SQLite 3.")), qPrintable(lines[2]));
    lines.removeAt(2);
    expected.removeAt(2);
    QCOMPARE(lines, expected);
    QCOMPARE(Hash(CatalogFileIn(folder)), catalogBefore);
    QCOMPARE(Entries(folder), entriesBefore);
}

// Without --folder: the program's own folder when it holds the catalog
// files, else the folder the window opened last.
void CatalogToolTest::folderByRule_data()
{
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("expectedFolder");

    // Both the program's folder and a remembered folder hold a catalog here, and the program's
    // folder must win.
    QTest::newRow("portable layout") << true << true << QStringLiteral("program");
    QTest::newRow("remembered folder") << false << true << QStringLiteral("media");
}

void CatalogToolTest::folderByRule()
{
    QFETCH(bool, portable);
    QFETCH(bool, remembered);
    QFETCH(QString, expectedFolder);

    const Installation installation;
    QVERIFY(installation.IsValid());
    // The remembered candidate is always a complete media folder, so in the portable row the rule
    // alone decides which folder is used.
    QVERIFY(MakeMediaFolder(installation.Path(QStringLiteral("media"))));
    if (portable)
        QVERIFY(MakeMediaFolder(installation.ProgramFolder()));
    if (remembered)
        QVERIFY(installation.Memory().Remember(installation.Path(QStringLiteral("media"))));

    // No --folder, so the folder comes from the rule under test.
    const Outcome outcome = installation.Run({QStringLiteral("info")});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    // Path gives the absolute folder, and info's first line must name it.
    QVERIFY2(outcome.out.startsWith(QStringLiteral("目录：%1\n").arg(installation.Path(expectedFolder))), qPrintable(outcome.out));
}

// A folder that cannot be used: exit 1, the number and the description on
// standard error, and nothing created or changed anywhere.
void CatalogToolTest::infoFailures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::newRow("folder does not exist") << "missing" << ENOENT << QStringLiteral("目录不存在");
    QTest::newRow("a file, not a folder") << "file" << ENOTDIR << QStringLiteral("不是目录");
    QTest::newRow("folder without a catalog") << "empty" << ENOENT << QStringLiteral("目录中没有目录文件 tarvio.mdb");
    // An empty description is contained in any text, so only the number is checked for a catalog
    // full of filler bytes.
    QTest::newRow("catalog that is not a database") << "garbage" << 26 << QString();
    // Nothing is made and nothing remembered, and the program's folder holds no catalog.
    QTest::newRow("no folder named, none remembered") << "none" << ENOENT << QStringLiteral("请用 --folder 指定");
    QTest::newRow("remembered folder gone") << "gone" << ENOENT << QStringLiteral("上次打开的目录已无法使用");
}

void CatalogToolTest::infoFailures()
{
    QFETCH(QString, layout);
    QFETCH(int, number);
    QFETCH(QString, description);

    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    // Filler that is no database; it is compared after the run to show the program neither rewrote
    // nor truncated it.
    QByteArray garbage(4096, 'x');
    if (layout == QLatin1String("file"))
        QVERIFY(WriteFile(folder, "a file"));
    if (layout == QLatin1String("empty") || layout == QLatin1String("garbage"))
        QVERIFY(QDir().mkdir(folder));
    if (layout == QLatin1String("garbage"))
        QVERIFY(WriteFile(CatalogFileIn(folder), garbage));
    // The remembered folder is never created, so the remembered path leads nowhere.
    if (layout == QLatin1String("gone"))
        QVERIFY(installation.Memory().Remember(folder));
    // Entries are listed after the setup, so only what the run itself creates or removes in the
    // home or the folder shows as a difference.
    const QStringList rootBefore = Entries(installation.Path(QString()));
    const QStringList folderBefore = Entries(folder);

    QStringList arguments{QStringLiteral("info")};
    // "none" and "gone" are about finding the folder by the rule, so they pass no --folder.
    if (layout != QLatin1String("none") && layout != QLatin1String("gone"))
        arguments << QStringLiteral("--folder") << folder;
    const Outcome outcome = installation.Run(arguments);
    QCOMPARE(outcome.exitCode, 1);
    // The error must start with the program and command name, then the number, then the
    // description.
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog info：错误号：%1，描述：").arg(number)), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(description), qPrintable(outcome.err));
    // Exactly one newline: the error is a single line, with no usage after it.
    QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(Entries(installation.Path(QString())), rootBefore);
    QCOMPARE(Entries(folder), folderBefore);
    if (layout == QLatin1String("garbage")) {
        QFile file(CatalogFileIn(folder));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }
}

// Under a file-size limit the program reports the write that failed and
// leaves the catalog as it was, rather than being ended by SIGXFSZ halfway.
void CatalogToolTest::fileSizeLimit()
{
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    const QByteArray catalogBefore = ReadFile(CatalogFileIn(folder));
    // The catalog must be more than twice the limit set below, so copying it for the backup must
    // cross that limit.
    QVERIFY(catalogBefore.size() > 8192);

    ChildSetting limited;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process unless ignored; a child
    // ended by it makes Run return -1, so exit code 1 shows the program lived on to report EFBIG.
    limited.fileSizeLimit = 4096;
    const Outcome outcome = installation.Run({QStringLiteral("backup"), QStringLiteral("--folder"), folder}, limited);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("selvaro-catalog backup：错误号：%1，描述：").arg(EFBIG)),
             qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(QStringLiteral("文件超过允许的大小")), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(ReadFile(CatalogFileIn(folder)), catalogBefore);
    // Entries of a missing folder are an empty list too, so this passes whether the backups folder
    // was never made or no partial copy stayed in it.
    QCOMPARE(Entries(QDir(folder).filePath(QStringLiteral("tarvio-backups"))), QStringList());
}

// QTEST_MAIN builds the application and runs every private slot, each data row in turn.
QTEST_MAIN(CatalogToolTest)
#include "tst_catalog_tool.moc"
