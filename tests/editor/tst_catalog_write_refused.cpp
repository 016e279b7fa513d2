// A save whose catalog write cannot reach the disk, on a real full file
// system and under a file-size limit: the operator reads SQLite's error (its
// number and description), never a "完成"; the catalog stays byte for byte;
// the typing stays in the boxes and the mode stays, so the save can simply be
// tried again once there is room.
#include "tests/editor/CatalogWriteRefusal.h"
#include "editor/CommandMessages.h"
#include "editor/FailureMessage.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::TmpfsMount;

namespace {

const QString Settings = QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\nmovesnetpath=\\\\srv\\mov\r\n");

// The whole table, each text's length instead of the text.
const QString Shape = QStringLiteral("SELECT rowid, type, ul, name, man, page, date, length(note) FROM mov ORDER BY rowid");

// The message SQLite's failure makes: "错误号：N\n描述：…", naming the catalog
// and saying why.
void verifyCatalogFailure(const QStringList& messages, const QString& catalogPath, int number, const QString& reason)
{
    QCOMPARE(messages.size(), 1);
    static const QRegularExpression failure(QStringLiteral("^错误号：(\\d+)\n描述：(.+)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = failure.match(messages.first());
    QVERIFY2(match.hasMatch(), qPrintable(messages.first()));
    QVERIFY2(match.captured(1).toInt() == number, qPrintable(messages.first()));
    QVERIFY2(match.captured(2).contains(catalogPath) && match.captured(2).contains(reason), qPrintable(messages.first()));
    QVERIFY(!messages.first().contains(QStringLiteral("完成")));
}

} // namespace

class CatalogWriteRefusedTest : public QObject
{
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimit_data();
    void fileSizeLimit();
};

void CatalogWriteRefusedTest::fullDisk_data()
{
    QTest::addColumn<QString>("title"); // the movie changed; empty: a new one

    QTest::newRow("add") << QString();
    QTest::newRow("update") << StoredMovie().name;
}

void CatalogWriteRefusedTest::fullDisk()
{
    QFETCH(QString, title);

    // The catalog lives on the small disk, behind a link, as a catalog
    // folder on a nearly full disk would.
    TmpfsMount disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("mounting a tmpfs needs root");
    ProgramFolder folder;
    const QString catalog = disk.filePath(QStringLiteral("tarvio.mdb"));
    {
        Result<CatalogConnection> made = OpenCatalog(disk.path());
        QVERIFY(made.ok());
        QCOMPARE(AppendMovie(made.value(), StoredMovie()).value(), WriteOutcome::Done);
    }
    QVERIFY(QFile::link(catalog, folder.CatalogPath()));
    QVERIFY(folder.WriteSettingsFile(Settings));

    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(TypeEntry(form, title));
    const QStringList typed = EntryRecordTexts(form);
    const bool addMode = form.State().AddMode;
    const QString current = form.State().CurrentName;
    QVERIFY(disk.Fill(QStringLiteral("filler"), 64 * 1024));
    const QByteArray before = test::fileBytes(catalog);
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);

    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    verifyCatalogFailure(MessageTexts(*window.kit.messages), folder.CatalogPath(), SQLITE_FULL, QStringLiteral("disk is full"));
    QCOMPARE(test::fileBytes(catalog), before);
    QVERIFY(!QFileInfo::exists(catalog + QStringLiteral("-journal")));
    QCOMPARE(EntryRecordTexts(form), typed);
    QCOMPARE(form.State().AddMode, addMode);
    QCOMPARE(form.State().CurrentName, current);

    // With room again, the same save goes through: nothing was lost.
    QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
    window.kit.messages->ClearHistory();
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{title.isEmpty() ? AddedMessage() : ChangedMessage()});
    const QList<QStringList> rows = test::readRows(catalog, Shape);
    QCOMPARE(rows.size(), title.isEmpty() ? 2 : 1);
    QCOMPARE(rows.last().mid(1, 6), typed.mid(0, 6));
    QCOMPARE(rows.last().last(), QString::number(HugeSynopsis().size()));
}

void CatalogWriteRefusedTest::fileSizeLimit_data()
{
    fullDisk_data();
}

void CatalogWriteRefusedTest::fileSizeLimit()
{
    QFETCH(QString, title);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({StoredMovie()}));
    QVERIFY(folder.WriteSettingsFile(Settings));
    const QByteArray before = test::fileBytes(folder.CatalogPath());
    const QByteArray settings = test::fileBytes(folder.SettingsPath());

    // Room for the settings file, the journal and the backup, not for the
    // huge synopsis.
    QProcess child;
    QStringList arguments{QString::number(before.size() + 64 * 1024), folder.Path()};
    if (!title.isEmpty())
        arguments.append(title);
    child.start(QStringLiteral(SELVARO_LIMITED_EDITOR), arguments);
    QVERIFY(child.waitForFinished(300'000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QJsonObject report = QJsonDocument::fromJson(child.readAllStandardOutput()).object();

    QStringList messages;
    for (const QJsonValue& text : report.value(QStringLiteral("messages")).toArray())
        messages.append(text.toString());
    // SQLite's "disk I/O error" with the system's reason, EFBIG.
    verifyCatalogFailure(messages, folder.CatalogPath(), SQLITE_IOERR, QStringLiteral("文件超过允许的大小"));
    QCOMPARE(test::fileBytes(folder.CatalogPath()), before);
    QVERIFY(!QFileInfo::exists(folder.CatalogPath() + QStringLiteral("-journal")));
    QCOMPARE(test::fileBytes(folder.SettingsPath()), settings);
    QCOMPARE(report.value(QStringLiteral("entry")).toString().toLatin1(), EntryHash(TypedEntry(title)));
    QCOMPARE(report.value(QStringLiteral("addMode")).toBool(), title.isEmpty());
    QCOMPARE(report.value(QStringLiteral("currentName")).toString(), title);
}

QTEST_MAIN(CatalogWriteRefusedTest)
#include "tst_catalog_write_refused.moc"
