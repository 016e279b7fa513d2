// Find-as-you-type on the real window: the list, the status line, the keys
// of the search field, selection and refresh with a search applied, and the
// sort order of the column headers.
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "tests/support/TestTime.h"
#include "toolkit/ElidedLine.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <sqlite3.h>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

std::vector<MovieRecord> Catalog()
{
    return {
        Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2003-01-05")),
        Movie(QStringLiteral("剧情"), QStringLiteral("大江大河"), QStringLiteral("2018-12-03")),
        Movie(QStringLiteral("动作"), QStringLiteral("长城"), QStringLiteral("2016-12-16")),
        Movie(QStringLiteral("剧情"), QStringLiteral("阿甘正传"), QStringLiteral("1994-07-06")),
        Movie(QStringLiteral("动作"), QStringLiteral("英雄本色"), QStringLiteral("1986-08-02")),
    };
}

QStringList ShownTitles(const Form_Server& form)
{
    QStringList titles;
    for (const QStringList& row : GridRows(form.MSFlexGrid1()))
        titles.append(row.value(1));
    return titles;
}

void Type(Form_Server& form, const QString& text)
{
    QLineEdit& field = form.Search().Field();
    field.setFocus();
    for (const QChar c : text)
        TypeText(&field, QString(c));
}

void ClickHeader(FlexGrid& grid, int column)
{
    QHeaderView* header = grid.horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

class OpenWindow
{
public:
    OpenWindow() : window(folder.Path())
    {
        QVERIFY(folder.AddMovies(Catalog()));
        QVERIFY(window.Open());
    }
    ProgramFolder folder;
    EditorWindow window;
};

} // namespace

class MovieSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void escapeReturnsToTheWholeList();
    void enterLoadsTheFirstMatch_data();
    void enterLoadsTheFirstMatch();
    void clickingAFoundRow();
    void olderSearchesNeverShow_data();
    void olderSearchesNeverShow();
    void enterWaitsForTheSearch();
    void aLongSearchSaysSo();
    void deletingBackShowsWhatWasFound();
    void nextLetterWorkedOutAhead_data();
    void nextLetterWorkedOutAhead();
    void searchStaysAfterSave();
    void findMenuItem();
    void sorting();
    void titleOrderOfANewList_data();
    void titleOrderOfANewList();
    void titleOrderAfterAChange_data();
    void titleOrderAfterAChange();
    void aLongStatusLineKeepsBothEnds();
};

void MovieSearchTest::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("background");
    const QList<std::tuple<const char*, QString, QStringList>> cases = {
        {"initials", QStringLiteral("yx"), {"英雄", "英雄本色"}},
        {"syllables", QStringLiteral("yingxiong"), {"英雄", "英雄本色"}},
        {"character", QStringLiteral("英"), {"英雄", "英雄本色"}},
        {"两 words", QStringLiteral("yx 1986"), {"英雄本色"}},
        {"polyphonic 长 as chang", QStringLiteral("changcheng"), {"长城"}},
        {"polyphonic 长 as zhang", QStringLiteral("zhangcheng"), {"长城"}},
        {"actors", QStringLiteral("大江大河的演员"), {"大江大河"}},
        {"nothing", QStringLiteral("没有这部"), {}},
        {"regular expression", QStringLiteral(".*"), {}},
    };
    // Each searched at once in place, and off the window's thread (as a
    // long list is): keystrokes come faster than those searches end.
    for (const bool background : {false, true})
        for (const auto& [name, typed, titles] : cases)
            QTest::addRow("%s, %s", name, background ? "in the background" : "in place") << typed << titles << background;
}

// The list keeps its order and shows only what matches; the status line
// adds the number shown.
void MovieSearchTest::typing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, titles);
    QFETCH(bool, background);
    OpenWindow open;
    Form_Server& form = open.window.form;
    if (background)
        form.Search().SetBackgroundFrom(0);
    QCOMPARE(form.Search().Field().placeholderText(), QStringLiteral("查找（Ctrl+F）"));
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类"));
    Type(form, typed);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Search().Searching(), test::Stretched(5000));
    QCOMPARE(ShownTitles(form), titles);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类，显示[%1]部").arg(titles.size()));
    // Whole where the window is too narrow for the line.
    QCOMPARE(form.Label3().toolTip(), form.Label3().text());
    QVERIFY(open.window.kit.messages->History().isEmpty());
    QVERIFY(form.State().AddMode);
}

void MovieSearchTest::escapeReturnsToTheWholeList()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    const QStringList all = ShownTitles(form);
    Type(form, QStringLiteral("djdh"));
    QCOMPARE(ShownTitles(form), QStringList{QStringLiteral("大江大河")});
    QTest::keyClick(&form.Search().Field(), Qt::Key_Escape);
    QVERIFY(form.Search().Field().text().isEmpty());
    QCOMPARE(ShownTitles(form), all);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类"));
    QCOMPARE(QApplication::focusWidget(), &form.MSFlexGrid1());
}

void MovieSearchTest::enterLoadsTheFirstMatch_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Down") << int(Qt::Key_Down);
}

void MovieSearchTest::enterLoadsTheFirstMatch()
{
    QFETCH(int, key);
    OpenWindow open;
    Form_Server& form = open.window.form;
    Type(form, QStringLiteral("ying雄"));
    QTest::keyClick(&form.Search().Field(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), &form.MSFlexGrid1());
    QCOMPARE(form.MSFlexGrid1().Row(), 1);
    QCOMPARE(form.State().CurrentName, QStringLiteral("英雄"));
    QVERIFY(!form.State().AddMode);
    QCOMPARE(form.Text2(2).Text(), QStringLiteral("英雄的演员"));
}

// A row of the found movies loads that movie, as the whole list does.
void MovieSearchTest::clickingAFoundRow()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    Type(form, QStringLiteral("yxbs"));
    QCOMPARE(ShownTitles(form), QStringList{QStringLiteral("英雄本色")});
    QVERIFY(ClickCell(form.MSFlexGrid1(), 1, 2));
    QCOMPARE(form.State().CurrentName, QStringLiteral("英雄本色"));
    QVERIFY(!form.State().AddMode);
    QCOMPARE(EntryRecordTexts(form).value(2), QStringLiteral("英雄本色"));
    QCOMPARE(form.Text2(4).Text(), QStringLiteral("1986-08-02"));
}

// Off the window's thread, a search that the operator has typed past, or
// emptied with Esc, or that a refresh made useless, is dropped even when it
// ends afterwards: the list shows the newest text's movies only.
void MovieSearchTest::olderSearchesNeverShow_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<int>("interruption"); // 0: the field retyped, 1: Esc, 2: a refresh
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("movies");
    QTest::newRow("retyped") << QStringLiteral("yx") << 0 << QStringLiteral("djdh") << QStringList{"大江大河"} << 5;
    QTest::newRow("Esc, then typed") << QStringLiteral("yx") << 1 << QStringLiteral("changcheng")
                                     << QStringList{"长城"} << 5;
    // A movie added by another program moves 阿甘正传 one place down the
    // new list: the older search's places would show another movie.
    QTest::newRow("refresh") << QStringLiteral("agzz") << 2 << QString() << QStringList{"阿甘正传"} << 6;
}

void MovieSearchTest::olderSearchesNeverShow()
{
    QFETCH(QString, older);
    QFETCH(int, interruption);
    QFETCH(QString, newest);
    QFETCH(QStringList, titles);
    QFETCH(int, movies);
    OpenWindow open;
    Form_Server& form = open.window.form;
    form.Search().SetBackgroundFrom(0);
    Type(form, older);
    QVERIFY(form.Search().Searching());
    switch (interruption) {
    case 0:
        form.Search().Field().clear();
        break;
    case 1:
        QTest::keyClick(&form.Search().Field(), Qt::Key_Escape);
        QVERIFY(!form.Search().Searching());
        QCOMPARE(ShownTitles(form).size(), 5);
        form.Search().Field().setFocus();
        break;
    default:
        QVERIFY(open.folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("新片"), QStringLiteral("2024-01-01"))}));
        QTest::mouseClick(&form.Command4(), Qt::LeftButton);
        break;
    }
    Type(form, newest);
    // The searches run one after another: once the newest is shown, every
    // older one has ended and its end has been delivered.
    form.Search().WaitForSearch();
    QCoreApplication::processEvents();
    QTest::qWait(test::Stretched(20));
    QVERIFY(!form.Search().Searching());
    QCOMPARE(ShownTitles(form), titles);
    QCOMPARE(form.Label3().text(),
             QStringLiteral("一共有[%1]部电影；共[2]类，显示[%2]部").arg(movies).arg(titles.size()));
}

// Enter right after typing loads the first movie of the text typed, not of
// the list shown before its search ended.
void MovieSearchTest::enterWaitsForTheSearch()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    form.Search().SetBackgroundFrom(0);
    Type(form, QStringLiteral("agzz"));
    QTest::keyClick(&form.Search().Field(), Qt::Key_Return);
    QCOMPARE(ShownTitles(form), QStringList{QStringLiteral("阿甘正传")});
    QCOMPARE(form.State().CurrentName, QStringLiteral("阿甘正传"));
}

// A search that lasts says so in the status line after a moment, and the
// line shows the count once it ends; the field takes keys meanwhile.
void MovieSearchTest::aLongSearchSaysSo()
{
    QSemaphore release; // outlives the window, whose close waits for the thread
    OpenWindow open;
    // Let go however the test ends, before the window closes.
    const auto letGo = qScopeGuard([&release] { release.release(); });
    Form_Server& form = open.window.form;
    form.Search().SetBackgroundFrom(0);
    form.Search().WaitForIndex();
    form.Search().SearchThread().start([&release] { release.acquire(); });
    Type(form, QStringLiteral("yx"));
    QVERIFY(form.Search().Searching());
    const QString base = QStringLiteral("一共有[5]部电影；共[2]类");
    QCOMPARE(form.Label3().text(), base);
    QTRY_COMPARE_WITH_TIMEOUT(form.Label3().text(), base + QStringLiteral("，正在查找……"), test::Stretched(2000));
    QCOMPARE(form.Search().Field().text(), QStringLiteral("yx"));
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Search().Searching(), test::Stretched(5000));
    QCOMPARE(form.Label3().text(), base + QStringLiteral("，显示[2]部"));
    QCOMPARE(ShownTitles(form), (QStringList{"英雄", "英雄本色"}));
}

// Deleting back to a text typed on the way shows what it found again at
// once, with no search; a refresh forgets those results, which were of the
// old list.
void MovieSearchTest::deletingBackShowsWhatWasFound()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    form.Search().SetBackgroundFrom(0);
    QLineEdit& field = form.Search().Field();
    QStringList foundOnTheWay;
    for (const QString& typed : {QStringLiteral("c"), QStringLiteral("ch"), QStringLiteral("cha")}) {
        field.setText(typed);
        form.Search().WaitForSearch();
        foundOnTheWay.append(ShownTitles(form).join(u'|'));
    }
    QCOMPARE(foundOnTheWay, (QStringList{"长城|阿甘正传", "长城|阿甘正传", "长城"}));
    field.setText(QStringLiteral("chax"));
    form.Search().WaitForSearch();
    QCOMPARE(ShownTitles(form), QStringList{});
    field.backspace();
    QVERIFY(!form.Search().Searching());
    QCOMPARE(ShownTitles(form), QStringList{QStringLiteral("长城")});
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类，显示[1]部"));

    // After a refresh the same text is searched again, in the new list.
    QVERIFY(open.folder.AddMovies({Movie(QStringLiteral("剧情"), QStringLiteral("茶馆"), QStringLiteral("1982-01-01"))}));
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    form.Search().WaitForSearch();
    field.setText(QStringLiteral("ch"));
    QVERIFY(form.Search().Searching());
    form.Search().WaitForSearch();
    QCOMPARE(ShownTitles(form), (QStringList{"长城", "阿甘正传", "茶馆"}));
}

void MovieSearchTest::nextLetterWorkedOutAhead_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("the next character's initial") << "y" << "yx" << QStringList{"英雄", "英雄本色"};
    QTest::newRow("within the reading") << "ch" << "cha" << QStringList{"长城"};
    QTest::newRow("a polyphone's other reading") << "zh" << "zha" << QStringList{"长城"};
    QTest::newRow("the last word of two") << "1986 y" << "1986 yi" << QStringList{"英雄本色"};
    QTest::newRow("a capital") << "d" << "dJ" << QStringList{"大江大河"};
    QTest::newRow("no movie") << "y" << "yq" << QStringList{};
}

// While the operator is yet to type the next letter, what each letter would
// find is worked out; that keystroke then shows its movies at once, the
// same as its search would.
void MovieSearchTest::nextLetterWorkedOutAhead()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QStringList, titles);
    OpenWindow open;
    Form_Server& form = open.window.form;
    form.Search().SetBackgroundFrom(0);
    QLineEdit& field = form.Search().Field();
    field.setText(first);
    form.Search().WaitForSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Search().LookingAhead(), test::Stretched(5000));
    field.setText(then);
    QVERIFY(!form.Search().Searching());
    QCOMPARE(ShownTitles(form), titles);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类，显示[%1]部").arg(titles.size()));
}

// Save offers a refresh; the new list is searched with the same text.
void MovieSearchTest::searchStaysAfterSave()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    Type(form, QStringLiteral("yx"));
    QVERIFY(ClickMovie(form, QStringLiteral("英雄")));
    form.Text2(1).SetText(QStringLiteral("英雄新版"));
    open.window.kit.messages->SetDefaultAnswer(MsgAnswerOk);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(form.Search().Field().text(), QStringLiteral("yx"));
    QCOMPARE(ShownTitles(form), (QStringList{QStringLiteral("英雄新版"), QStringLiteral("英雄本色")}));
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[5]部电影；共[2]类，显示[2]部"));
}

void MovieSearchTest::findMenuItem()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QMenu& edit = form.Menus().Menu(MainMenus::Name::Edit);
    QVERIFY(edit.menuAction()->isVisible());
    // 查找 after undo and redo, before what acts on the chosen movies.
    QStringList items;
    QAction* find = nullptr;
    for (QAction* item : edit.actions()) {
        if (item->isSeparator())
            continue;
        items << item->text();
        if (item->text() == QStringLiteral("查找(&F)"))
            find = item;
    }
    QCOMPARE(items, (QStringList{QStringLiteral("撤销(&U)"), QStringLiteral("重做(&R)"), QStringLiteral("查找(&F)"),
                                 QStringLiteral("批量修改所选(&B)…"), QStringLiteral("删除所选(&D)")}));
    QVERIFY(find);
    QCOMPARE(find->shortcut(), QKeySequence(QKeySequence::Find));
    form.Search().Field().setText(QStringLiteral("旧的"));
    form.MSFlexGrid1().setFocus();
    find->trigger();
    QCOMPARE(QApplication::focusWidget(), &form.Search().Field());
    QCOMPARE(form.Search().Field().selectedText(), QStringLiteral("旧的"));
}

// Title in pinyin order, a second click reverses; the type header brings
// back the list's own order; a search keeps the order chosen.
void MovieSearchTest::sorting()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    FlexGrid& grid = form.MSFlexGrid1();
    const QStringList listed = ShownTitles(form);
    QCOMPARE(listed, (QStringList{"英雄", "长城", "英雄本色", "大江大河", "阿甘正传"}));

    ClickHeader(grid, 1);
    // The collation reads 长 as zhang here.
    QCOMPARE(ShownTitles(form), (QStringList{"阿甘正传", "大江大河", "英雄", "英雄本色", "长城"}));
    ClickHeader(grid, 1);
    QCOMPARE(ShownTitles(form), (QStringList{"长城", "英雄本色", "英雄", "大江大河", "阿甘正传"}));
    ClickHeader(grid, 2);
    QCOMPARE(ShownTitles(form), (QStringList{"英雄本色", "阿甘正传", "英雄", "长城", "大江大河"}));
    Type(form, QStringLiteral("yx"));
    QCOMPARE(ShownTitles(form), (QStringList{"英雄本色", "英雄"}));
    form.Search().Field().clear();
    ClickHeader(grid, 0);
    QCOMPARE(ShownTitles(form), listed);
    ClickHeader(grid, 0);
    QCOMPARE(ShownTitles(form), (QStringList{"阿甘正传", "大江大河", "英雄本色", "长城", "英雄"}));
    QVERIFY(open.window.kit.messages->History().isEmpty());
}

void MovieSearchTest::titleOrderOfANewList_data()
{
    QTest::addColumn<bool>("sortedAtRefresh");
    QTest::newRow("sorted by title, then refreshed") << true;
    QTest::newRow("sorted by title and back, refreshed, sorted again") << false;
}

// The title order is prepared for each new list: a movie another program
// added shows in its place, and every row is shown once.
void MovieSearchTest::titleOrderOfANewList()
{
    QFETCH(bool, sortedAtRefresh);
    OpenWindow open;
    Form_Server& form = open.window.form;
    FlexGrid& grid = form.MSFlexGrid1();
    ClickHeader(grid, 1);
    if (!sortedAtRefresh)
        ClickHeader(grid, 0);
    QVERIFY(open.folder.AddMovies(
        {Movie(QStringLiteral("剧情"), QStringLiteral("白蛇传"), QStringLiteral("2001-01-01"))}));
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    if (!sortedAtRefresh)
        ClickHeader(grid, 1);
    QCOMPARE(ShownTitles(form), (QStringList{"阿甘正传", "白蛇传", "大江大河", "英雄", "英雄本色", "长城"}));
    ClickHeader(grid, 1);
    QCOMPARE(ShownTitles(form), (QStringList{"长城", "英雄本色", "英雄", "大江大河", "白蛇传", "阿甘正传"}));
    QVERIFY(open.window.kit.messages->History().isEmpty());
}

void MovieSearchTest::titleOrderAfterAChange_data()
{
    QTest::addColumn<QString>("change"); // by another program, the titles kept

    QTest::newRow("actors") << QStringLiteral("UPDATE mov SET man = '周润发' WHERE name = '英雄本色'");
    QTest::newRow("one movie's type") << QStringLiteral("UPDATE mov SET type = '剧情' WHERE name = '英雄本色'");
    QTest::newRow("a type renamed, sorting after the other") << QStringLiteral("UPDATE mov SET type = '喜剧' WHERE type = '动作'");
}

// The title order outlives a refresh only while the list keeps its titles in
// their places: a type changed moves movies in the list.
void MovieSearchTest::titleOrderAfterAChange()
{
    QFETCH(QString, change);
    OpenWindow open;
    Form_Server& form = open.window.form;
    FlexGrid& grid = form.MSFlexGrid1();
    ClickHeader(grid, 1);
    const QStringList sorted{"阿甘正传", "大江大河", "英雄", "英雄本色", "长城"};
    QCOMPARE(ShownTitles(form), sorted);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(open.folder.CatalogPath()).constData(), &other), SQLITE_OK);
    const int changed = sqlite3_exec(other, change.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(changed, SQLITE_OK);
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QCOMPARE(ShownTitles(form), sorted);
    ClickHeader(grid, 1);
    QCOMPARE(ShownTitles(form), (QStringList{"长城", "英雄本色", "英雄", "大江大河", "阿甘正传"}));
    QVERIFY(open.window.kit.messages->History().isEmpty());
}

// At a million movies the status line is wider than its place: it shows
// its start and its end (the count shown), the text itself whole.
void MovieSearchTest::aLongStatusLineKeepsBothEnds()
{
    OpenWindow open;
    Form_Server& form = open.window.form;
    QLabel& line = form.Label3();
    const QString status = QStringLiteral("一共有[1000000]部电影；共[30]类，显示[28725]部");
    line.setText(status);
    QVERIFY(line.fontMetrics().horizontalAdvance(status) > line.contentsRect().width());
    const QString shown = ElidedLine::Shown(line);
    QVERIFY2(shown.startsWith(QStringLiteral("一共有[")) && shown.endsWith(QStringLiteral("显示[28725]部"))
                 && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QCOMPARE(line.text(), status);
    // What is painted is that shortened line.
    QLabel painted(shown);
    painted.setFont(line.font());
    painted.setPalette(line.palette());
    painted.setAlignment(line.alignment());
    painted.resize(line.size());
    QCOMPARE(line.grab().toImage().convertToFormat(QImage::Format_RGB32),
             painted.grab().toImage().convertToFormat(QImage::Format_RGB32));

    form.resize(form.width() + 400, form.height());
    QTRY_VERIFY(line.contentsRect().width() >= line.fontMetrics().horizontalAdvance(status));
    QCOMPARE(ElidedLine::Shown(line), status);
}

QTEST_MAIN(MovieSearchTest)
#include "tst_movie_search.moc"
