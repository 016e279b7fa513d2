// selvaro-catalog rename-type: every movie of a type renamed after a backup,
// in one transaction, merged into a type that exists; a refusal leaves the
// folder as it was.
#include "tests/cli/CatalogToolFixture.h"

#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

// Each row of these data-driven tests builds its own installation and media folder. Renames check
// the message on stdout, the resulting type column and the backup. Refusals check that the catalog
// file and the folder's entries stay as they were.
class RenameTypeToolTest : public QObject
{
    Q_OBJECT

private slots:
    void renames_data();
    void renames();
    void refusals_data();
    void refusals();
};

// A row gives the command, the type column expected afterwards in row order, a text stdout must
// contain, and whether a backup path is printed. The expected columns imply a folder of three
// movies typed 科幻, 动作, 科幻: renaming 科幻 changes two, and renaming 动作 to 科幻 changes one and reports
// the merge.
void RenameTypeToolTest::renames_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("backedUp");
    QTest::newRow("a new name") << QStringList{"rename-type", "科幻", "幻想"} << QStringList{"幻想", "动作", "幻想"}
                                << QStringLiteral("已把[2]部电影的类型[科幻]改为[幻想]。") << true;
    QTest::newRow("merged into an existing type")
        << QStringList{"rename-type", "动作", "科幻"} << QStringList{"科幻", "科幻", "科幻"}
        << QStringLiteral("已把[1]部电影的类型[动作]改为[科幻]（并入已有的类型）。") << true;
    QTest::newRow("without a backup") << QStringList{"rename-type", "科幻", "幻想", "--no-backup"}
                                      << QStringList{"幻想", "动作", "幻想"}
                                      << QStringLiteral("已把[2]部电影的类型[科幻]改为[幻想]。") << false;
}

void RenameTypeToolTest::renames()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, types);
    QFETCH(QString, said);
    QFETCH(bool, backedUp);
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    // The catalog's bytes are taken before the run so the printed backup can be compared with them
    // byte for byte.
    const QByteArray before = ReadFile(CatalogFileIn(folder));
    // Titles are kept to show that the rename touches only the type column and keeps the row
    // order.
    const QStringList titles = ColumnTexts(folder, QStringLiteral("name"));

    // --folder is appended after the row's own arguments, so rows list only the command and its
    // options.
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder});
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.out.contains(said), qPrintable(outcome.out));
    QCOMPARE(ColumnTexts(folder, QStringLiteral("type")), types);
    QCOMPARE(ColumnTexts(folder, QStringLiteral("name")), titles);
    const QString backup = PrintedBackup(outcome.out);
    QCOMPARE(!backup.isEmpty(), backedUp);
    if (backedUp)
        QCOMPARE(ReadFile(backup), before);
}

// A row gives the command, whether the folder is made read-only first, the expected exit code and
// a text stderr must contain; the last row's empty text matches any stderr.
void RenameTypeToolTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("an empty new type") << QStringList{"rename-type", "科幻", ""} << false << 1
                                       << QStringLiteral("错误号：1203，描述：类型不能为空");
    // A name of 10,000 characters is not empty, so it reaches the length check (1204) rather than
    // the empty check (1203).
    QTest::newRow("a new type of 10,000 characters") << QStringList{"rename-type", "科幻", QString(10000, QChar(u'长'))}
                                                     << false << 1 << QStringLiteral("错误号：1204，描述：类型太长");
    QTest::newRow("a type no movie has") << QStringList{"rename-type", "武打", "动作"} << false << 1
                                         << QStringLiteral("错误号：1211，描述：目录中没有类型为[武打]的电影");
    // Renaming a type to itself is refused; only the error number is checked.
    QTest::newRow("the same type") << QStringList{"rename-type", "科幻", "科幻"} << false << 1
                                   << QStringLiteral("错误号：1210");
    QTest::newRow("a read-only folder") << QStringList{"rename-type", "科幻", "幻想"} << true << 1
                                        << QStringLiteral("目录不能写入（只读）");
    // With the new type missing, the expected exit code is 64 rather than the 1 of every other
    // refusal.
    QTest::newRow("one type only") << QStringList{"rename-type", "科幻"} << false << 64 << QString();
}

void RenameTypeToolTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, readOnly);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const Installation installation;
    QVERIFY(installation.IsValid());
    const QString folder = installation.Path(QStringLiteral("media"));
    QVERIFY(MakeMediaFolder(folder));
    // Only the read-only row sets ordinaryUser for the child run, alongside the permissions
    // MakeReadOnly gives the folder.
    ChildSetting setting;
    if (readOnly) {
        QVERIFY(MakeReadOnly(folder));
        setting.ordinaryUser = true;
    }
    const QByteArray before = ReadFile(CatalogFileIn(folder));
    // The folder's entries are listed so that any backup or other file left by a refused run would
    // show up.
    const QStringList entries = Entries(folder);
    const Outcome outcome = installation.Run(arguments + QStringList{QStringLiteral("--folder"), folder}, setting);
    // Write permission comes back before the first check, because a failing QCOMPARE returns from
    // the function and would leave the folder read-only.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
    QFile::setPermissions(CatalogFileIn(folder), QFile::permissions(CatalogFileIn(folder)) | QFile::WriteOwner);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.err.contains(said), qPrintable(outcome.err));
    // A refusal prints nothing on stdout.
    QCOMPARE(outcome.out, QString());
    QCOMPARE(ReadFile(CatalogFileIn(folder)), before);
    // No backup of a change that was never made.
    QCOMPARE(Entries(folder), entries);
}

QTEST_MAIN(RenameTypeToolTest)
#include "tst_rename_type_tool.moc"
