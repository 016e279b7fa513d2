// A movie is its row: two movies of one title (also of one date, also a title
// that is no valid UTF-8, stored as text or as a BLOB by another program) are
// each loaded, changed, deleted, undone and found by the search on their own,
// on the real window. What the window did is read back from the file byte for
// byte.
#include "undo/CatalogHistory.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MovieSearch.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/SaveTexts.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::RawCatalog;

namespace {

// Each column's storage class and bytes, with the row id.
const QString ExactRows = QStringLiteral(
    "SELECT rowid, typeof(type) || ':' || hex(type), typeof(ul) || ':' || hex(ul), typeof(name) || ':' || hex(name), "
    "typeof(man) || ':' || hex(man), typeof(page) || ':' || hex(page), typeof(date) || ':' || hex(date), "
    "typeof(note) || ':' || hex(note) FROM mov ORDER BY rowid");

// Two movies that share a title, and one between them. The second's untouched
// fields hold what a box cannot give back (a BLOB, a NULL).
struct Twins
{
    QString title;      // SQL for the title both hold
    QString secondDate; // SQL for the second one's date
};

// The row of the second movie of that title: the one every test aims at.
constexpr qint64 Second = 3;

QString textHex(const QString& text)
{
    return QStringLiteral("text:") + QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QList<QStringList> exactRows(const ProgramFolder& folder)
{
    return test::readRows(folder.CatalogPath(), ExactRows);
}

// `rows` without the row `rowid`.
QList<QStringList> without(QList<QStringList> rows, qint64 rowid)
{
    rows.removeIf([rowid](const QStringList& row) { return row.value(0) == QString::number(rowid); });
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Twins)

class MovieIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void saveChangesThatRowOnly_data() { twins(); }
    void saveChangesThatRowOnly();
    void deleteRemovesThatRowOnly_data() { twins(); }
    void deleteRemovesThatRowOnly();
    void undoAndRedoRestoreThatRow_data();
    void undoAndRedoRestoreThatRow();
    void searchSelectionLoadsThatRow_data() { twins(); }
    void searchSelectionLoadsThatRow();

private:
    static void twins();
    // Lays the three movies and opens the window on them.
    static bool lay(const ProgramFolder& folder, const Twins& twins);
    // Clicks the second movie of the title; false unless its own texts loaded.
    static bool selectSecond(EditorWindow& window);
};

void MovieIdentityTest::twins()
{
    QTest::addColumn<Twins>("twins");
    QTest::newRow("same title") << Twins{QStringLiteral("'同名'"), QStringLiteral("'2023-05-05'")};
    QTest::newRow("same title and date") << Twins{QStringLiteral("'同名'"), QStringLiteral("'2024-01-01'")};
    // 同 followed by a byte no UTF-8 text holds.
    QTest::newRow("title no valid UTF-8, as text")
        << Twins{QStringLiteral("CAST(X'E5908CFF' AS TEXT)"), QStringLiteral("'2024-01-01'")};
    QTest::newRow("title no valid UTF-8, as a BLOB") << Twins{QStringLiteral("X'E5908CFF'"), QStringLiteral("'2024-01-01'")};
}

bool MovieIdentityTest::lay(const ProgramFolder& folder, const Twins& twins)
{
    RawCatalog raw(folder.CatalogPath());
    raw.exec(QString::fromLatin1(test::MovTable));
    raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a1.avi', %1, '甲', 'p1.jpg', '2024-01-01', '第一部')")
                 .arg(twins.title));
    raw.exec(QStringLiteral("INSERT INTO mov VALUES ('动作', 'x.avi', '别的片', '丙', 'x.jpg', '2022-02-02', '另一部')"));
    raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'a2.avi', %1, '乙', X'00FF41', %2, NULL)")
                 .arg(twins.title, twins.secondDate));
    return raw.rows(QStringLiteral("SELECT rowid FROM mov WHERE man = '乙'")) == QList<QStringList>{{"3"}};
}

bool MovieIdentityTest::selectSecond(EditorWindow& window)
{
    Form_Server& form = window.form;
    return ClickRow(form, Second) && form.State().CurrentRow == Second && !form.State().AddMode
        && form.Text2(0).Text() == QStringLiteral("a2.avi") && form.Text2(2).Text() == QStringLiteral("乙")
        && form.Text2(5).Text().isEmpty();
}

// Selecting the second movie loads it; 确定修改 writes the one field changed
// into its row and nothing else anywhere; OK refreshes into add mode.
void MovieIdentityTest::saveChangesThatRowOnly()
{
    QFETCH(Twins, twins);
    ProgramFolder folder;
    QVERIFY(lay(folder, twins));
    const QList<QStringList> before = exactRows(folder);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(selectSecond(window));

    form.Text2(2).SetText(QStringLiteral("新演员"));
    window.kit.messages->QueueAnswer(MsgAnswerOk);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Changed});
    QList<QStringList> expected = before;
    expected[2][4] = textHex(QStringLiteral("新演员"));
    QCOMPARE(exactRows(folder), expected);
    QVERIFY(form.State().AddMode);

    // Selected again after the refresh, it shows the change; the first stays.
    QVERIFY(ClickRow(form, Second));
    QCOMPARE(form.Text2(2).Text(), QStringLiteral("新演员"));
    QVERIFY(ClickRow(form, 1));
    QCOMPARE(form.Text2(2).Text(), QStringLiteral("甲"));
}

// 删除该电影 deletes the second movie's row only. The row is then gone: a
// second delete finds nothing, rather than the first movie of the title.
void MovieIdentityTest::deleteRemovesThatRowOnly()
{
    QFETCH(Twins, twins);
    ProgramFolder folder;
    QVERIFY(lay(folder, twins));
    const QList<QStringList> before = exactRows(folder);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(selectSecond(window));
    const QString title = form.State().CurrentName;
    const QString picture = form.Text2(3).Text();
    for (const int answer : {MsgAnswerOk, MsgAnswerOk, MsgAnswerCancel})
        window.kit.messages->QueueAnswer(answer);

    QTest::mouseClick(&form.Command3(3), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages),
             (QStringList{QStringLiteral("是否真的删除[%1]电影记录").arg(title),
                          QStringLiteral("请手工删除电影文件[a2.avi]与图片文件[%1]").arg(picture), Deleted}));
    QCOMPARE(exactRows(folder), without(before, Second));

    window.kit.messages->ClearHistory();
    window.kit.messages->QueueAnswer(MsgAnswerOk);
    QTest::mouseClick(&form.Command3(3), Qt::LeftButton);
    QCOMPARE(MessageTexts(*window.kit.messages),
             (QStringList{QStringLiteral("是否真的删除[%1]电影记录").arg(title),
                          QStringLiteral("没有找到[%1]电影记录").arg(title)}));
    QCOMPARE(exactRows(folder), without(before, Second));
}

void MovieIdentityTest::undoAndRedoRestoreThatRow_data()
{
    QTest::addColumn<Twins>("twins");
    QTest::addColumn<int>("command"); // 1 save, 3 delete
    const Twins sameTitle{QStringLiteral("'同名'"), QStringLiteral("'2024-01-01'")};
    const Twins noUtf8{QStringLiteral("CAST(X'E5908CFF' AS TEXT)"), QStringLiteral("'2024-01-01'")};
    QTest::newRow("save, same title and date") << sameTitle << 1;
    QTest::newRow("delete, same title and date") << sameTitle << 3;
    QTest::newRow("save, title no valid UTF-8") << noUtf8 << 1;
    QTest::newRow("delete, title no valid UTF-8") << noUtf8 << 3;
}

// 撤销 puts the second movie's row back exactly, 重做 makes the change on it
// again; the first movie of the title is never touched.
void MovieIdentityTest::undoAndRedoRestoreThatRow()
{
    QFETCH(Twins, twins);
    QFETCH(int, command);
    ProgramFolder folder;
    QVERIFY(lay(folder, twins));
    const QList<QStringList> before = exactRows(folder);
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QVERIFY(selectSecond(window));
    form.Text2(2).SetText(QStringLiteral("新演员"));

    QTest::mouseClick(&form.Command3(command), Qt::LeftButton);
    QList<QStringList> changed = before;
    if (command == 1)
        changed[2][4] = textHex(QStringLiteral("新演员"));
    else
        changed = without(before, Second);
    QCOMPARE(exactRows(folder), changed);

    window.kit.messages->ClearHistory();
    form.UndoChange();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(exactRows(folder), before);
    form.RedoChange();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(exactRows(folder), changed);
    form.UndoChange();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(exactRows(folder), before);
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{});
    // Back in the list, it is the second movie again.
    QVERIFY(selectSecond(window));
}

// The search finds the second movie by its actor; Enter loads that movie,
// not the first of its title.
void MovieIdentityTest::searchSelectionLoadsThatRow()
{
    QFETCH(Twins, twins);
    ProgramFolder folder;
    QVERIFY(lay(folder, twins));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;

    form.Search().Field().setText(QStringLiteral("乙"));
    QCOMPARE(form.Search().ShownCount(), 1);
    QTest::keyClick(&form.Search().Field(), Qt::Key_Return);

    QCOMPARE(form.State().CurrentRow, std::optional<qint64>(Second));
    QCOMPARE(form.Text2(0).Text(), QStringLiteral("a2.avi"));
    QCOMPARE(form.Text2(2).Text(), QStringLiteral("乙"));
    QVERIFY(!form.State().AddMode);
    QVERIFY(window.kit.messages->History().isEmpty());
}

QTEST_MAIN(MovieIdentityTest)
#include "tst_movie_identity.moc"
