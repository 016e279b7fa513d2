// A save in update mode writes only the fields the operator changed: every
// other column keeps its stored value exactly (NULL, BLOB, text that is no
// UTF-8, lone LF / CR / U+2028 in the boxes of several lines). A changed
// field is stored as the text the operator sees, or refused when the
// column's type would store it differently.
#include "tests/editor/EditorFixture.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/SaveTexts.h"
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

// Builds the cell that ExactRow gives for a text value: the storage class "text", a colon, then
// the upper-case hex of the UTF-8 bytes, as SQLite's hex() writes it; "ab" gives "text:6162".
QString hexOf(const QString& text)
{
    return QStringLiteral("text:") + QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

} // namespace

// Each _data slot supplies the rows that its namesake runs once per row.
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

    // With no box edited, the save must still report Changed and leave every byte of both rows as
    // stored.
    QTest::newRow("nothing changed") << -1 << QString();
    QTest::newRow("type") << 0 << QStringLiteral("喜剧");
    QTest::newRow("title") << 2 << QStringLiteral("新片名");
    // The actors column holds NULL in OddMovie, so this row checks that a NULL turns into the
    // typed text only when it is edited.
    QTest::newRow("actors, stored NULL") << 3 << QStringLiteral("新演员");
    // The CR LF pair must reach the catalog as typed, so the expected hex ends its first line with
    // 0D0A.
    QTest::newRow("synopsis") << 6 << QStringLiteral("新简介\r\n第二行");
}

// Seeds two rows, edits one box of the odd movie, saves twice, and compares every column's storage
// class and bytes with the stored row changed only in that column.
void UntouchedFieldsTest::onlyChangedColumnsWritten()
{
    QFETCH(int, column);
    QFETCH(QString, typed);

    ProgramFolder folder;
    {
        // Kept in its own block so that the raw catalog object is gone before the rows are read
        // and the window opens.
        RawCatalog raw(folder.CatalogPath());
        raw.exec(QString::fromUtf8(test::MovTable));
        raw.exec(OddMovie);
        // A second movie that no save may touch: its row in expected stays exactly as read.
        raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'c.avi', '别的片', 'x', 'y', '2024-01-01', 'z')"));
    }
    // ORDER BY rowid puts OddMovie first, which is why the edit goes to expected[0].
    const QList<QStringList> before = test::readRows(folder.CatalogPath(), ExactRow);
    QCOMPARE(before.size(), 2);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickMovie(form, QStringLiteral("怪片")));
    if (column >= 0) {
        // All seven texts are read back and written again, so each box other than the edited one
        // is set to what it already showed.
        QStringList entry = EntryRecordTexts(form);
        entry[column] = typed;
        SetEntryRecordTexts(form, entry);
    }
    // The history is cleared so that only the save's messages are compared, and the queued cancel
    // answers the next message box.
    window.kit.messages->ClearHistory();
    window.kit.messages->QueueAnswer(MsgAnswerCancel);

    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Changed});
    QList<QStringList> expected = before;
    if (column >= 0)
        expected[0][column] = hexOf(typed);
    QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), expected);

    // A second save writes nothing the first did not.
    window.kit.messages->QueueAnswer(MsgAnswerCancel);
    // Nothing was edited between the saves, so the rows must still equal expected.
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), expected);
}

void UntouchedFieldsTest::affinity_data()
{
    QTest::addColumn<QString>("declared"); // the date column's declared type
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("adding"); // a new movie rather than a change

    // Every case runs twice, as a change and as a new movie: fourteen rows.
    for (const bool adding : {false, true}) {
        const char* const mode = adding ? "add" : "update";
        // Under NUMERIC or INTEGER, "007" would be stored as the number 7, and "1.50" under REAL
        // and "1e3" under NUMERIC as other numbers, so these saves are refused.
        QTest::addRow("%s, NUMERIC, leading zeros", mode) << QStringLiteral("NUMERIC") << QStringLiteral("007") << false
                                                          << adding;
        QTest::addRow("%s, INTEGER, leading zeros", mode) << QStringLiteral("INTEGER") << QStringLiteral("007") << false
                                                          << adding;
        QTest::addRow("%s, REAL, trailing zero", mode) << QStringLiteral("REAL") << QStringLiteral("1.50") << false
                                                       << adding;
        QTest::addRow("%s, NUMERIC, exponent", mode) << QStringLiteral("NUMERIC") << QStringLiteral("1e3") << false
                                                     << adding;
        // "7" stored as 7 reads back as "7", and a date is no number, so NUMERIC keeps both as
        // typed.
        QTest::addRow("%s, NUMERIC, spelled as stored", mode) << QStringLiteral("NUMERIC") << QStringLiteral("7") << true
                                                              << adding;
        QTest::addRow("%s, NUMERIC, a date stays text", mode)
            << QStringLiteral("NUMERIC") << QStringLiteral("2024-06-01") << true << adding;
        QTest::addRow("%s, TEXT, leading zeros", mode) << QStringLiteral("TEXT") << QStringLiteral("007") << true
                                                       << adding;
    }
}

// "007" typed into a column the foreign catalog declared NUMERIC would come
// back as 7: the save, a change or a new movie, is refused with a message,
// and nothing is written.
void UntouchedFieldsTest::affinity()
{
    QFETCH(QString, declared);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(bool, adding);

    ProgramFolder folder;
    {
        RawCatalog raw(folder.CatalogPath());
        // Only the date column's declared type varies; every other column is TEXT.
        raw.exec(QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date %1, "
                                "note TEXT)")
                     .arg(declared));
        raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a.avi', '片名', '演员', 'p.jpg', 'x', '简介')"));
    }
    const QList<QStringList> before = test::readRows(folder.CatalogPath(), ExactRow);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    if (adding) {
        // Command3(0) starts a new movie; index 5 of the seven texts is the date.
        QTest::mouseClick(&form.Command3(0), Qt::LeftButton);
        SetEntryRecordTexts(form, {QStringLiteral("剧情"), QStringLiteral("b.avi"), QStringLiteral("新片"),
                                   QStringLiteral("新演员"), QString(), typed, QStringLiteral("简介")});
    } else {
        QVERIFY(ClickMovie(form, QStringLiteral("片名")));
        // The shape query reads date and man, so Text2(4) feeds the date and Text2(2) the actors
        // here.
        form.Text2(4).SetText(typed);
        form.Text2(2).SetText(QStringLiteral("新演员"));
    }
    // A snapshot of the boxes: a refused save must leave them showing the same texts.
    const QStringList entry = EntryRecordTexts(form);
    window.kit.messages->ClearHistory();
    window.kit.messages->QueueAnswer(MsgAnswerCancel);

    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    const QStringList messages = MessageTexts(*window.kit.messages);
    QCOMPARE(messages.size(), 1);
    // The cast turns a stored number back into text, so a saved "7" compares equal to the typed
    // "7".
    const QString shape = QStringLiteral("SELECT CAST(date AS TEXT), man FROM mov ORDER BY rowid");
    if (saved) {
        QCOMPARE(messages.first(), adding ? Added : Changed);
        QList<QStringList> expected{{typed, QStringLiteral("新演员")}};
        // When adding, the seeded movie stays first, with its date "x" and actors "演员".
        if (adding)
            expected.prepend(QStringList{QStringLiteral("x"), QStringLiteral("演员")});
        QCOMPARE(test::readRows(folder.CatalogPath(), shape), expected);
    } else {
        // The refusal message must carry this error code and the text that was typed.
        QVERIFY2(messages.first().contains(QStringLiteral("错误号：20")) && messages.first().contains(typed),
                 qPrintable(messages.first()));
        QCOMPARE(test::readRows(folder.CatalogPath(), ExactRow), before);
        QCOMPARE(EntryRecordTexts(form), entry);
        // A refused save keeps the window in the mode it was in, adding or changing.
        QCOMPARE(form.State().AddMode, adding);
    }
}

QTEST_MAIN(UntouchedFieldsTest)
#include "tst_untouched_fields.moc"
