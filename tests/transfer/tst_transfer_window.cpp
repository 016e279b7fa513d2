// The window's import and export on the real window, headless: the menu
// items, their previews, the work off the window's thread, and the offer to
// convert an Access catalog at start-up.
#include "AccessFixtures.h"
#include "EditorFixture.h"
#include "toolkit/FlexGrid.h"
#include "MainMenus.h"
#include "MovieSearch.h"
#include "ScriptedTransferDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::ScriptedTransferDialogs;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool anyMessageContains(const ScriptedMessageBox& messages, const QString& text)
{
    for (const QString& shown : MessageTexts(messages))
        if (shown.contains(text))
            return true;
    return false;
}

} // namespace

class TransferWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void importsCsvFromTheMenu()
    {
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("剧情"), QStringLiteral("原有"), QStringLiteral("2001-01-01"))}).ok());
        QVERIFY(folder.WriteFile(QStringLiteral("in.csv"),
                                 QByteArray("片名,类型,收录日期\r\n英雄,动作,2002-12-14\r\n花样年华,爱情,2000-09-29\r\n")));
        EditorWindow window(folder.Path());
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        ScriptedTransferDialogs* script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        QVERIFY(window.Open());
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("in.csv")));
        script->encodings.enqueue(CsvEncoding::Utf8);
        QAction* item = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 CSV…"));
        QVERIFY(item);
        item->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        QCOMPARE(script->detected, std::vector<CsvEncoding>{CsvEncoding::Utf8});
        QVERIFY(script->previews.at(0).ok());
        QCOMPARE(script->previews.at(0).value().rows.size(), std::size_t(2));
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 4); // header + 3 movies
    }

    void badCsvRowsAreSkippedOnlyWhenTheOperatorSaysSo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("skip them") << MsgAnswerOk << 3;
        QTest::newRow("import nothing") << MsgAnswerCancel << 2;
    }
    void badCsvRowsAreSkippedOnlyWhenTheOperatorSaysSo()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("剧情"), QStringLiteral("原有"), QStringLiteral("2001-01-01"))}).ok());
        QVERIFY(folder.WriteFile(QStringLiteral("in.csv"), QByteArray("name,type\r\n英雄,动作\r\n坏行\r\n")));
        EditorWindow window(folder.Path());
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        ScriptedTransferDialogs* script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        QVERIFY(window.Open());
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("in.csv")));
        script->encodings.enqueue(CsvEncoding::Utf8);
        window.kit.messages->QueueAnswer(answer);
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 CSV…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("第 3 行")), 20000);
        if (answer == MsgAnswerOk)
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("导入完成")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(window.form.MSFlexGrid1().Rows(), rows, 20000);
    }

    void exportsCsvFromTheMenu()
    {
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))}).ok());
        EditorWindow window(folder.Path());
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        ScriptedTransferDialogs* script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        QVERIFY(window.Open());
        const QString csv = QDir(folder.Path()).filePath(QStringLiteral("out.csv"));
        script->exportChoices.enqueue(ExportChoice{csv, CsvEncoding::Gbk, false});
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导出 CSV…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("已导出 1 部电影")), 20000);
        const QByteArray bytes = bytesOf(csv);
        QVERIFY(bytes.startsWith("\"type\",\"ul\",\"name\""));
        QVERIFY(bytes.contains("\"\xD3\xA2\xD0\xDB\"")); // 英雄 in GBK
    }

    void exportsWhatTheSearchShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offered");          // -1: the dialog was told of no search
        QTest::addColumn<QStringList>("exported"); // titles, in the file's order
        QTest::addColumn<QString>("message");

        // Listed by type, 霸王别姬 (剧情) comes after 英雄 (动作); the file
        // keeps table order.
        QTest::newRow("search shows two") << QStringLiteral("dongzuo") << 2 << QStringList{"卧虎藏龙", "英雄"}
                                          << QStringLiteral("已导出 2 部电影（查找显示的）");
        QTest::newRow("pinyin initials") << QStringLiteral("bwbj") << 1 << QStringList{"霸王别姬"}
                                         << QStringLiteral("已导出 1 部电影（查找显示的）");
        QTest::newRow("search shows none") << QStringLiteral("没有这部") << 0 << QStringList{}
                                           << QStringLiteral("已导出 0 部电影（查找显示的）");
        QTest::newRow("no search: every movie") << QString() << -1 << QStringList{"卧虎藏龙", "霸王别姬", "英雄"}
                                                << QStringLiteral("已导出 3 部电影到");
    }

    void exportsWhatTheSearchShows()
    {
        QFETCH(QString, typed);
        QFETCH(int, offered);
        QFETCH(QStringList, exported);
        QFETCH(QString, message);

        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("卧虎藏龙"), QStringLiteral("2000-07-07")),
                                  Movie(QStringLiteral("剧情"), QStringLiteral("霸王别姬"), QStringLiteral("1993-01-01")),
                                  Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))})
                    .ok());
        EditorWindow window(folder.Path());
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        ScriptedTransferDialogs* script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        QVERIFY(window.Open());
        window.form.Search().Field().setText(typed);
        const QString csv = QDir(folder.Path()).filePath(QStringLiteral("out.csv"));
        script->exportChoices.enqueue(ExportChoice{csv, CsvEncoding::Utf8, false});
        MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导出 CSV…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, message), 20000);
        QCOMPARE(script->exportShownBySearch.size(), 1u);
        QCOMPARE(script->exportShownBySearch.front().value_or(-1), offered);

        const QByteArray bytes = bytesOf(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"type\",\"ul\",\"name\""));
        const QString text = QString::fromUtf8(bytes);
        // Each title as the name field, by where the file holds it.
        QMap<qsizetype, QString> byPlace;
        for (const QString& title : {QStringLiteral("卧虎藏龙"), QStringLiteral("霸王别姬"), QStringLiteral("英雄")})
            if (const qsizetype at = text.indexOf(QStringLiteral("\",\"%1\",\"").arg(title)); at >= 0)
                byPlace.insert(at, title);
        const QStringList titles = byPlace.values();
        QCOMPARE(titles, exported);
        QCOMPARE(window.form.Search().Field().text(), typed);
    }

    void convertsAnAccessCatalogAtStartUp()
    {
        ProgramFolder folder;
        const QByteArray access = bytesOf(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), access));
        EditorWindow window(folder.Path());
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        ScriptedTransferDialogs* script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        window.kit.messages->QueueAnswer(MsgAnswerOk);
        script->codePages.enqueue(Jet3CodePage::Gb18030);
        QVERIFY(window.Open());
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("已转换 16 部电影")), 20000);
        QCOMPARE(script->codePageOffered, std::vector<bool>{false});
        QTRY_COMPARE_WITH_TIMEOUT(window.form.MSFlexGrid1().Rows(), 17, 20000);
        QCOMPARE(bytesOf(folder.CatalogPath() + QStringLiteral(".access")), access);
    }

    void declinedConversionChangesNothing()
    {
        ProgramFolder folder;
        const QByteArray access = bytesOf(test::accessFixture(QStringLiteral("tarvio-jet4.mdb")));
        QVERIFY(folder.WriteFile(QStringLiteral("tarvio.mdb"), access));
        EditorWindow window(folder.Path());
        window.form.SetTransferDialogs(std::make_unique<ScriptedTransferDialogs>());
        window.kit.messages->QueueAnswer(MsgAnswerCancel);
        QVERIFY(window.Open());
        QVERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("旧的 Access 格式")));
        QCOMPARE(bytesOf(folder.CatalogPath()), access);
        QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("tarvio.mdb*")}, QDir::Files), QStringList{QStringLiteral("tarvio.mdb")});
    }
};

QTEST_MAIN(TransferWindowTest)
#include "tst_transfer_window.moc"
