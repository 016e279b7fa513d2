// A save in update mode writes only the fields the operator changed: every
// other column keeps its stored value exactly (NULL, BLOB, text that is no
// UTF-8, lone LF / CR / U+2028 in the boxes of several lines). A changed
// field is stored as the text the operator sees, or refused when the
// column's type would store it differently.
#include "EditorFixture.h"
#include "RawCatalog.h"
#include "SaveTexts.h"
#include "toolkit/ComboBox.h"
#include "toolkit/TextBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::RawCatalog;

namespace {

// Each column's storage class and bytes, exactly.
const QString ExactRow = QStringLiteral(
    "SELECT typeof(type) || ':' || hex(type), typeof(ul) || ':' || hex(ul), typeof(name) || ':' || hex(name), "
    "typeof(man) || ':' || hex(man), typeof(page) || ':' || hex(page), typeof(date) || ':' || hex(date), "
    "typeof(note) || ':' || hex(note) FROM mov ORDER BY rowid");

// A movie whose untouched columns hold what a text box cannot give back.
const QString OddMovie = QStringLiteral(
    "INSERT INTO mov VALUES ('剧情', 'a.avi' || char(10) || 'b.avi', '怪片', NULL, X'00FF41', "
    "CAST(X'323032342DFF' AS TEXT), '第一行' || char(13) || '第二行' || char(8232) || '第三行')");

QString Hex(const QString& text)
{
    return QStringLiteral("text:") + QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

} // namespace

class UntouchedFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyChangedColumnsWritten_data();
    void onlyChangedColumnsWritten();
    void affinity_data();
    void affinity();
};

void UntouchedFieldsTest::onlyChangedColumnsWritten_data()
{
    QTest::addColumn<int>("column"); // the one the operator changes; -1: none
    QTest::addColumn<QString>("typed");

    QTest::newRow("nothing changed") << -1 << QString();
    QTest::newRow("type") << 0 << QStringLiteral("喜剧");
    QTest::newRow("title") << 2 << QStringLiteral("新片名");
    QTest::newRow("actors, stored NULL") << 3 << QStringLiteral("新演员");
    QTest::newRow("synopsis") << 6 << QStringLiteral("新简介\r\n第二行");
}

void UntouchedFieldsTest::onlyChangedColumnsWritten()
{
    QFETCH(int, column);
    QFETCH(QString, typed);

    ProgramFolder folder;
    {
        RawCatalog raw(folder.CatalogPath());
        raw.exec(QString::fromUtf8(test::MovTable));
        raw.exec(OddMovie);
        raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'c.avi', '别的片', 'x', 'y', '2024-01-01', 'z')"));
    }
    const QList<QStringList> before = test::readRows(folder.CatalogPath(), ExactRow);
    QCOMPARE(before.size(), 2);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickMovie(form, QStringLiteral("怪片")));
    if (column >= 0) {
        QStringList entry = EntryRecordTexts(form);
        entry[column] = typed;
        SetEntryRecordTexts(form, entry);
    }
    window.kit.messages->ClearHistory();
    window.kit.messages->QueueAnswer(MsgAnswerCancel);

    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Changed});
    QList<QStringList> expected = before;
    if (column >= 0)
        expected[0][column] = Hex(typed);
    QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), expected);

    // A second save writes nothing the first did not.
    window.kit.messages->QueueAnswer(MsgAnswerCancel);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), expected);
}

void UntouchedFieldsTest::affinity_data()
{
    QTest::addColumn<QString>("declared"); // the date column's declared type
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("NUMERIC, leading zeros") << QStringLiteral("NUMERIC") << QStringLiteral("007") << false;
    QTest::newRow("INTEGER, leading zeros") << QStringLiteral("INTEGER") << QStringLiteral("007") << false;
    QTest::newRow("REAL, trailing zero") << QStringLiteral("REAL") << QStringLiteral("1.50") << false;
    QTest::newRow("NUMERIC, exponent") << QStringLiteral("NUMERIC") << QStringLiteral("1e3") << false;
    QTest::newRow("NUMERIC, spelled as stored") << QStringLiteral("NUMERIC") << QStringLiteral("7") << true;
    QTest::newRow("NUMERIC, a date stays text") << QStringLiteral("NUMERIC") << QStringLiteral("2024-06-01") << true;
    QTest::newRow("TEXT, leading zeros") << QStringLiteral("TEXT") << QStringLiteral("007") << true;
}

// "007" typed into a column the foreign catalog declared NUMERIC would come
// back as 7: the save is refused with a message, and nothing is written.
void UntouchedFieldsTest::affinity()
{
    QFETCH(QString, declared);
    QFETCH(QString, typed);
    QFETCH(bool, saved);

    ProgramFolder folder;
    {
        RawCatalog raw(folder.CatalogPath());
        raw.exec(QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date %1, "
                                "note TEXT)")
                     .arg(declared));
        raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a.avi', '片名', '演员', 'p.jpg', 'x', '简介')"));
    }
    const QList<QStringList> before = test::readRows(folder.CatalogPath(), ExactRow);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickMovie(form, QStringLiteral("片名")));
    form.Text2(4).SetText(typed);
    form.Text2(2).SetText(QStringLiteral("新演员"));
    window.kit.messages->ClearHistory();
    window.kit.messages->QueueAnswer(MsgAnswerCancel);

    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    const QStringList messages = MessageTexts(*window.kit.messages);
    QCOMPARE(messages.size(), 1);
    if (saved) {
        QCOMPARE(messages.first(), Changed);
        QCOMPARE(test::readRows(folder.CatalogPath(), QStringLiteral("SELECT CAST(date AS TEXT), man FROM mov")),
                 (QList<QStringList>{{typed, QStringLiteral("新演员")}}));
    } else {
        QVERIFY2(messages.first().contains(QStringLiteral("错误号：20")) && messages.first().contains(typed),
                 qPrintable(messages.first()));
        QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), before);
        QCOMPARE(form.Text2(4).Text(), typed);
        QVERIFY(!form.State().AddMode);
    }
}

QTEST_MAIN(UntouchedFieldsTest)
#include "tst_untouched_fields.moc"
