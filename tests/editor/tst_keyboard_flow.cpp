// The operator's everyday work done with the keyboard alone, each step a key
// pressed where the focus is: find a movie, change it, save, undo; add one
// with its files and picture chosen in the file dialogs; run the check and
// open one of its findings. The dialogs are answered through their seams.
#include "check/window/CheckWindow.h"
#include "tests/editor/EditorFixture.h"
#include "check/window/FindingsModel.h"
#include "editor/MovieSearch.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

// Presses Tab until `target` has the focus; the number of presses it took,
// or -1 when it was not reached within a round of the window.
int tabTo(const QWidget& target)
{
    for (int presses = 0; presses < 40; ++presses) {
        if (focused() == &target)
            return presses;
        press(Qt::Key_Tab);
    }
    return -1;
}

// The catalog's one movie of that title (the fixture's titles do not repeat).
std::optional<MovieRecord> stored(const ProgramFolder& folder, const QString& title)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder.Path());
    if (!catalog)
        return std::nullopt;
    const auto listed = ListMovies(catalog.value());
    if (!listed)
        return std::nullopt;
    for (const MovieSummary& movie : listed.value())
        if (movie.name == title) {
            const auto found = FetchMovie(catalog.value(), movie.rowid);
            return found ? found.value() : std::nullopt;
        }
    return std::nullopt;
}

} // namespace

class KeyboardFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void everydayWork();
};

void KeyboardFlowTest::everydayWork()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("爱情"), QStringLiteral("甜蜜蜜"), QStringLiteral("1996-11-02")),
                              Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-20")),
                              Movie(QStringLiteral("动作"), QStringLiteral("英雄本色"), QStringLiteral("1986-08-02"))}));
    QVERIFY(folder.WriteSettingsFile(
        QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\nmovesnetpath=\\\\srv\\mov\r\n")));
    QVERIFY(folder.WriteFile(QStringLiteral("mounts"), QByteArray()));
    EditorWindow window(folder.Path());
    Form_Server& form = window.form;
    form.SetMountTable(folder.Path() + QStringLiteral("/mounts"));
    QVERIFY(window.Open());
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(focused(), &form.MSFlexGrid1());

    // Find: Ctrl+F, a few letters of the title's pinyin, Down to the list,
    // Down once more to the second movie found, which loads it.
    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(focused(), &form.Search().Field());
    QTest::keyClicks(focused(), QStringLiteral("yx"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), &form.MSFlexGrid1());
    press(Qt::Key_Down);
    QCOMPARE(form.Text2(1).Text(), QStringLiteral("英雄本色"));
    QVERIFY(!form.State().AddMode);

    // Change the actors and save; the question after the save is answered
    // OK, which refreshes the list.
    QCOMPARE(tabTo(form.Text2(2).Widget()), 4);
    press(Qt::Key_A, Qt::ControlModifier);
    TypeText(focused(), QStringLiteral("周润发"));
    QVERIFY(tabTo(form.Command3(1)) > 0);
    window.kit.messages->QueueAnswer(MsgAnswerOk);
    press(Qt::Key_Space);
    QCOMPARE(MessageStyles(*window.kit.messages), QList<int>{MsgStyleOkCancel});
    QCOMPARE(stored(folder, QStringLiteral("英雄本色"))->man, QStringLiteral("周润发"));

    // Undo by its standard key.
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(stored(folder, QStringLiteral("英雄本色"))->man, QStringLiteral("英雄本色的演员"));

    // Add a movie: 添加, the title and the actors typed, the movie file and
    // the picture chosen in the open-file dialog, then saved.
    QVERIFY(tabTo(form.Command3(0)) > 0);
    press(Qt::Key_Space);
    QVERIFY(form.State().AddMode);
    QVERIFY(tabTo(form.Text2(1).Widget()) > 0);
    TypeText(focused(), QStringLiteral("新片"));
    press(Qt::Key_Tab);
    TypeText(focused(), QStringLiteral("新演员"));
    window.kit.openFile->QueueFile(QStringLiteral("/media/mov/新片.avi"));
    QVERIFY(tabTo(form.Command1(0)) > 0);
    press(Qt::Key_Space);
    window.kit.openFile->QueueFile(QStringLiteral("/media/pic/新片.jpg"));
    // Shift+Tab walks back to the picture's "..." (it comes before the
    // movie files' in the layout's order).
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), &form.Command1(3));
    press(Qt::Key_Space);
    QVERIFY(tabTo(form.Command3(1)) > 0);
    window.kit.messages->QueueAnswer(MsgAnswerOk);
    press(Qt::Key_Space);
    const std::optional<MovieRecord> added = stored(folder, QStringLiteral("新片"));
    QVERIFY(added);
    QCOMPARE(added->man, QStringLiteral("新演员"));
    QCOMPARE(added->ul, QStringLiteral("\\\\srv\\mov\\新片.avi"));
    QCOMPARE(added->page, QStringLiteral("\\\\srv\\pic\\新片.jpg"));
    QCOMPARE(window.kit.openFile->InitDirsShown().size(), 2);

    // The check: Alt+T opens 工具, C its 检查目录….
    press(Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
    CheckWindow* check = form.CatalogCheckWindow();
    QVERIFY(check);
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
    QVERIFY(QTest::qWaitForWindowActive(check));
    QCOMPARE(focused(), &check->Table());
    QVERIFY(check->Table().model()->rowCount() > 0);
    // Tab leaves the table; Shift+Tab comes back.
    press(Qt::Key_Tab);
    QVERIFY(focused() != &check->Table());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), &check->Table());
    // Down to the first finding, Enter shows its movie in the editor.
    press(Qt::Key_Down);
    const QString title =
        check->Table().model()->index(0, FindingsModel::TitleColumn).data().toString();
    QVERIFY(!title.isEmpty());
    press(Qt::Key_Return);
    QCOMPARE(form.Text2(1).Text(), title);
    QCOMPARE(form.State().CurrentName, title);
    QCOMPARE(MessageStyles(*window.kit.messages), (QList<int>{MsgStyleOkCancel, MsgStyleOkCancel}));
}

QTEST_MAIN(KeyboardFlowTest)
#include "tst_keyboard_flow.moc"
