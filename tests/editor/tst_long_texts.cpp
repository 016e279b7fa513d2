// Texts far longer than a line edit's default limit of 32,767 characters,
// through the real window: loaded from the catalog into their box, edited
// there, saved and read back from the file; pasted with the fill buttons;
// typed into the folder boxes.
#include "tests/editor/CatalogFile.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/SaveTexts.h"
#include "toolkit/ComboBox.h"
#include "toolkit/TextArea.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

constexpr int Million = 1'000'000;

// `length` characters, Chinese and Latin mixed, ending in a marker that any
// cut would lose.
QString longText(int length, QChar fill)
{
    QString text(length - 1, fill);
    for (int i = 0; i < length - 1; i += 1000)
        text[i] = QLatin1Char('a' + (i / 1000) % 26);
    return text + QStringLiteral("尾");
}

// Where the operator types into the box that shows `column` of the entry.
QWidget* editorOf(Form_Server& form, int column)
{
    if (column == 0)
        return form.Combo1().lineEdit();
    return &form.Text2(column - 1).Widget();
}

// Puts the cursor after the box's last character, as the End keys do.
void moveToEnd(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->end(false);
    else if (auto* area = qobject_cast<TextArea*>(box))
        area->moveCursor(QTextCursor::End);
}

QString lengths(const QString& actual, const QString& expected)
{
    return QStringLiteral("%1 characters, expected %2").arg(actual.size()).arg(expected.size());
}

} // namespace

class LongTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void loadEditSave_data();
    void loadEditSave();
    void paste_data();
    void paste();
    void folderBoxes();
};

void LongTextsTest::loadEditSave_data()
{
    QTest::addColumn<int>("column"); // of table mov: 0 type ... 6 synopsis

    QTest::newRow("type") << 0;
    QTest::newRow("movie files") << 1;
    QTest::newRow("title") << 2;
    QTest::newRow("actors") << 3;
    QTest::newRow("picture") << 4;
    QTest::newRow("date") << 5;
    QTest::newRow("synopsis") << 6;
}

// A million characters in one column come into the box whole, take one more
// typed character, and are saved whole; a type that long is refused by the
// type rule and stays as stored.
void LongTextsTest::loadEditSave()
{
    QFETCH(int, column);

    const QString text = longText(Million, QChar(0x957f)); // 长
    const QString title = column == 2 ? text : QStringLiteral("长片");
    QStringList stored = Texts(Movie(QStringLiteral("剧情"), QStringLiteral("长片"), QStringLiteral("2024-01-01")));
    stored[2] = title;
    stored[column] = text;
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MovieRecord{stored[0], stored[1], stored[2], stored[3], stored[4], stored[5], stored[6]}}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickMovie(form, title));

    const QString shown = EntryRecordTexts(form)[column];
    QVERIFY2(shown == text, qPrintable(lengths(shown, text)));

    QWidget* box = editorOf(form, column);
    box->setFocus();
    moveToEnd(box);
    TypeText(box, QStringLiteral("!"));
    window.kit.messages->QueueAnswer(MsgAnswerCancel);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    const QList<QStringList> rows = CatalogRows(folder.CatalogPath());
    QCOMPARE(rows.size(), 1);
    if (column == 0) {
        // A type is held to the rule every place that takes one shares: a
        // million characters are refused with their number, and the stored
        // type stays as it was.
        const QStringList shownMessages = MessageTexts(*window.kit.messages);
        QCOMPARE(shownMessages.size(), 1);
        QVERIFY2(shownMessages[0].contains(QStringLiteral("1204")), qPrintable(shownMessages[0]));
        QVERIFY2(rows[0][0] == text, qPrintable(lengths(rows[0][0], text)));
        return;
    }
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Changed});
    const QString expected = text + QLatin1Char('!');
    QVERIFY2(rows[0][column] == expected, qPrintable(lengths(rows[0][column], expected)));
}

void LongTextsTest::paste_data()
{
    QTest::addColumn<int>("index"); // of Text2 and of its "贴" button

    QTest::newRow("title") << 1;
    QTest::newRow("actors") << 2;
    QTest::newRow("synopsis") << 5;
}

// A paste of a hundred thousand characters fills the box whole, and a new
// entry saves it whole.
void LongTextsTest::paste()
{
    QFETCH(int, index);

    const QString clipboard = longText(100'000, QChar(0x8d34)); // 贴
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    SetEntryRecordTexts(form, {QStringLiteral("剧情"), QStringLiteral("a.avi"), QStringLiteral("片名"),
                               QStringLiteral("演员"), QString(), QStringLiteral("2024-01-01"),
                               QStringLiteral("简介")});
    window.kit.clipboard->SetText(clipboard);

    QTest::mouseClick(&form.Command1(index), Qt::LeftButton);

    const QString pasted = form.Text2(index).Text();
    QVERIFY2(pasted == clipboard, qPrintable(lengths(pasted, clipboard)));
    window.kit.messages->QueueAnswer(MsgAnswerCancel);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Added});
    const QList<QStringList> rows = CatalogRows(folder.CatalogPath());
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0][index + 1] == clipboard, qPrintable(lengths(rows[0][index + 1], clipboard)));
}

// The folder boxes keep a long path whole. (The settings file has widths of
// its own, the media server's: that is the settings writer's business.)
void LongTextsTest::folderBoxes()
{
    const QString folderText = QStringLiteral("\\\\srv\\") + longText(100'000, QChar(0x76ee)); // 目
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    for (const int index : {1, 2}) {
        TextLine& box = window.form.Text1(index);
        box.SetText(QString());
        box.setFocus();
        TypeText(&box, folderText);
        QVERIFY2(box.Text() == folderText, qPrintable(lengths(box.Text(), folderText)));
    }
}

QTEST_MAIN(LongTextsTest)
#include "tst_long_texts.moc"
