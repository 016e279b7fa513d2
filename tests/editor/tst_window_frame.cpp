// The frame around the laid-out controls: the menu bar, a window that grows
// without moving a control away from its corner, and the size, place and
// column widths remembered between runs.
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// What each control does when the window grows.
enum class Follows { TopLeft, TopRight, BottomRight, ListGrows, SynopsisGrows, WidthGrows };

struct Placed
{
    const char* name;
    QWidget* control;
    Follows follows;
};

QList<Placed> placedControls(Form_Server& form)
{
    QList<Placed> controls = {
        {"MSFlexGrid1", &form.MSFlexGrid1(), Follows::ListGrows},
        {"Text1(1)", &form.Text1(1), Follows::TopLeft},
        {"Text1(2)", &form.Text1(2), Follows::TopLeft},
        {"Label1(1)", &form.Label1(1), Follows::TopLeft},
        {"Label1(2)", &form.Label1(2), Follows::TopLeft},
        {"Command4", &form.Command4(), Follows::TopLeft},
        {"Label3", &form.Label3(), Follows::WidthGrows},
        {"Text2(5)", &form.Text2(5).Widget(), Follows::SynopsisGrows},
        {"Combo1", &form.Combo1(), Follows::TopRight},
        {"Command2", &form.Command2(), Follows::TopRight},
        {"Image1", &form.Image1(), Follows::TopRight},
    };
    for (const int index : {0, 1, 2, 3, 4})
        controls.append({"Text2", &form.Text2(index).Widget(), Follows::TopRight});
    for (const int index : {0, 1, 2, 3, 5, 6})
        controls.append({"Label2", &form.Label2(index), Follows::TopRight});
    for (const int index : {0, 1, 2, 3, 4, 5})
        controls.append({"Command1", &form.Command1(index), Follows::TopRight});
    for (const int index : {0, 1, 2, 3})
        controls.append({"Command3", &form.Command3(index), Follows::BottomRight});
    return controls;
}

QRect expectedPlace(const QRect& laidOut, Follows follows, int extraWidth, int extraHeight)
{
    switch (follows) {
    case Follows::TopLeft:
        return laidOut;
    case Follows::TopRight:
        return laidOut.translated(extraWidth, 0);
    case Follows::BottomRight:
        return laidOut.translated(extraWidth, extraHeight);
    case Follows::ListGrows:
        return laidOut.adjusted(0, 0, extraWidth, extraHeight);
    case Follows::WidthGrows:
        return laidOut.adjusted(0, 0, extraWidth, 0);
    case Follows::SynopsisGrows:
        return laidOut.translated(extraWidth, 0).adjusted(0, 0, 0, extraHeight);
    }
    return {};
}

QStringList visibleMenuTitles(const MainMenus& menus)
{
    QStringList titles;
    for (const QAction* action : menus.Bar().actions())
        if (action->isVisible())
            titles.append(action->text());
    return titles;
}

QStringList itemTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

QAction* itemOf(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class WindowFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void menus();
    void itemsAddedAboveTheLastOne();
    void about();
    void quitCloses();
    void growing_data();
    void growing();
    void neverSmallerThanLaidOut();
    void rememberedBetweenRuns();
    void titleTakesTheExtraWidth_data();
    void titleTakesTheExtraWidth();
};

// Only menus that hold items are shown; each ends with its own last item.
// Undo and redo stay off until there is a step to take back or again. Every
// item can be reached from the keyboard: an access key of its own in its menu.
void WindowFrameTest::menus()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    const MainMenus& menus = window.form.Menus();
    QVERIFY(!menus.Bar().isNativeMenuBar());
    const QStringList waitingForHistory{QStringLiteral("撤销(&U)"), QStringLiteral("重做(&R)")};
    for (const MainMenus::Name name :
         {MainMenus::Name::File, MainMenus::Name::Edit, MainMenus::Name::Tools, MainMenus::Name::Help}) {
        const QMenu& menu = menus.Menu(name);
        QVERIFY(menu.menuAction()->isVisible());
        QSet<QChar> accessKeys;
        for (const QAction* action : menu.actions()) {
            QVERIFY2(action->isVisible(), qPrintable(action->text()));
            QVERIFY2(action->isEnabled() != waitingForHistory.contains(action->text()), qPrintable(action->text()));
            if (action->isSeparator())
                continue;
            const qsizetype ampersand = action->text().indexOf(QLatin1Char('&'));
            QVERIFY2(ampersand >= 0 && ampersand + 1 < action->text().size(), qPrintable(action->text()));
            const QChar key = action->text().at(ampersand + 1).toUpper();
            QVERIFY2(!accessKeys.contains(key), qPrintable(action->text()));
            accessKeys.insert(key);
        }
    }
    QVERIFY(visibleMenuTitles(menus).contains(QStringLiteral("文件(&F)")));
    QVERIFY(visibleMenuTitles(menus).contains(QStringLiteral("工具(&T)")));
    QVERIFY(visibleMenuTitles(menus).contains(QStringLiteral("帮助(&H)")));
    QAction* quit = itemOf(menus.Menu(MainMenus::Name::File), QStringLiteral("退出(&X)"));
    QVERIFY(quit != nullptr);
    QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    QCOMPARE(menus.Menu(MainMenus::Name::File).actions().constLast(), quit);
}

// A capability's items go above the menu's last item, after a separator, in
// the order added; an empty menu appears with its first item.
void WindowFrameTest::itemsAddedAboveTheLastOne()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    MainMenus& menus = window.form.Menus();
    menus.AddItem(MainMenus::Name::File, QStringLiteral("打开目录…"));
    menus.AddItem(MainMenus::Name::File, QStringLiteral("导出 CSV…"));
    // The window's own items (imports, exports...) come before the ones added here.
    const QStringList fileItems = itemTexts(menus.Menu(MainMenus::Name::File));
    QCOMPARE(fileItems.mid(fileItems.size() - 4),
             (QStringList{QStringLiteral("打开目录…"), QStringLiteral("导出 CSV…"), QStringLiteral("--"),
                          QStringLiteral("退出(&X)")}));


    // A menu without items stays hidden until its first item comes.
    QWidget bare;
    MainMenus fresh(&bare);
    QVERIFY(!fresh.Menu(MainMenus::Name::Tools).menuAction()->isVisible());
    fresh.AddItem(MainMenus::Name::Tools, QStringLiteral("检查目录…"));
    QVERIFY(fresh.Menu(MainMenus::Name::Tools).menuAction()->isVisible());
    QCOMPARE(itemTexts(fresh.Menu(MainMenus::Name::Tools)), QStringList{QStringLiteral("检查目录…")});
}

// 关于 Selvaro names the version, the catalog folder and the licences.
void WindowFrameTest::about()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    window.kit.messages->ClearHistory();
    QAction* about = itemOf(window.form.Menus().Menu(MainMenus::Name::Help), QStringLiteral("关于 Selvaro(&A)"));
    QVERIFY(about != nullptr);
    about->trigger();
    QCOMPARE(window.kit.messages->History().size(), 1);
    const QString text = window.kit.messages->History().first().text;
    QVERIFY2(text.contains(QStringLiteral("Selvaro ") + QString::fromLatin1(PROJECT_VERSION)), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(folder.Path())), qPrintable(text));
    for (const char* part : {"Qt", "LGPL", "SQLite", "Unicode"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
}

void WindowFrameTest::quitCloses()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    window.form.Text2(1).SetText(QStringLiteral("没有保存的片名"));
    itemOf(window.form.Menus().Menu(MainMenus::Name::File), QStringLiteral("退出(&X)"))->trigger();
    QTRY_VERIFY(!window.form.isVisible());
    QVERIFY(window.kit.messages->History().isEmpty());
}

void WindowFrameTest::growing_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<int>("extraHeight");
    QTest::newRow("laid out") << 0 << 0;
    QTest::newRow("wider") << 300 << 0;
    QTest::newRow("taller") << 0 << 250;
    QTest::newRow("both") << 481 << 362;
    QTest::newRow("large") << 1200 << 900;
}

// Each control keeps its distance to its corner; the list takes the extra
// width and height, the synopsis the extra height, the status line the extra
// width; no two controls that are apart at the laid-out size (some captions
// touch their boxes there) overlap.
// The search field is whole, inside the menu bar and clear of its titles.
void WindowFrameTest::growing()
{
    QFETCH(int, extraWidth);
    QFETCH(int, extraHeight);
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    Form_Server& form = window.form;
    QVERIFY(window.Open());

    QList<QRect> laidOut;
    const QList<Placed> controls = placedControls(form);
    for (const Placed& placed : controls)
        laidOut.append(placed.control->geometry());

    form.resize(form.size() + QSize(extraWidth, extraHeight));
    QTRY_COMPARE(form.ClientArea().size(), QSize(719 + extraWidth, 538 + extraHeight));
    QCOMPARE(form.ClientArea().y(), form.Menus().Bar().height());

    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect expected = expectedPlace(laidOut[i], controls[i].follows, extraWidth, extraHeight);
        QVERIFY2(controls[i].control->geometry() == expected, controls[i].name);
        QVERIFY2(form.ClientArea().rect().contains(expected), controls[i].name);
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            QVERIFY2(laidOut[i].intersects(laidOut[j]) ||!controls[i].control->geometry().intersects(controls[j].control->geometry()),
                     qPrintable(QStringLiteral("%1 and %2").arg(QLatin1String(controls[i].name),
                                                                 QLatin1String(controls[j].name))));

    const QMenuBar& bar = form.Menus().Bar();
    const QLineEdit& field = form.Search().Field();
    QVERIFY(field.isVisible());
    const QRect onBar(field.mapTo(&bar, QPoint(0, 0)), field.size());
    QVERIFY2(bar.rect().contains(onBar), qPrintable(QStringLiteral("field %1,%2 %3x%4 on a bar of %5x%6")
                                                       .arg(onBar.x()).arg(onBar.y()).arg(onBar.width())
                                                       .arg(onBar.height()).arg(bar.width()).arg(bar.height())));
    QVERIFY(field.width() >= field.minimumSizeHint().width());
    for (QAction* action : bar.actions())
        if (action->isVisible())
            QVERIFY2(!bar.actionGeometry(action).intersects(onBar), qPrintable(action->text()));
}

void WindowFrameTest::neverSmallerThanLaidOut()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    const QSize laidOut = window.form.size();
    window.form.resize(400, 300);
    QCOMPARE(window.form.size(), laidOut);
    QCOMPARE(window.form.ClientArea().size(), QSize(719, 538));
}

// Size, place and the list's column widths come back at the next run; the
// catalog folder's settings file is not where they are kept.
void WindowFrameTest::rememberedBetweenRuns()
{
    ProgramFolder folder;
    QList<int> widths;
    QSize grown;
    {
        EditorWindow window(folder.Path());
        QVERIFY(window.Open());
        window.form.resize(window.form.size() + QSize(200, 150));
        grown = window.form.size();
        // The operator drags the title column wider.
        window.form.MSFlexGrid1().horizontalHeader()->resizeSection(1, 260);
        widths = window.form.MSFlexGrid1().ColumnWidths();
        QCOMPARE(widths.at(1), 260);
        window.form.close();

        ScriptedToolkit kit;
        Form_Server next(folder.Path(), kit.Take());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        next.Form_Load();
        QCOMPARE(next.size(), grown);
        QCOMPARE(next.ClientArea().size(), QSize(919, 688));
        // The refresh lays the header out again; the chosen widths stay.
        QCOMPARE(next.MSFlexGrid1().ColumnWidths(), widths);
        QVERIFY(kit.messages->History().isEmpty());
    }
    QVERIFY(!QFile::exists(folder.SettingsPath()));
}

void WindowFrameTest::titleTakesTheExtraWidth_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<bool>("dragged"); // the operator set a column's width first
    QTest::newRow("laid out") << 0 << false;
    QTest::newRow("wider") << 300 << false;
    QTest::newRow("large") << 1200 << false;
    QTest::newRow("wider, widths set by hand") << 300 << true;
}

// A grown list shows no empty room right of the date: the title takes it,
// while the columns follow their texts. Widths the operator set stay as set,
// and the stretched title is not remembered as a choice.
void WindowFrameTest::titleTakesTheExtraWidth()
{
    QFETCH(int, extraWidth);
    QFETCH(bool, dragged);
    ProgramFolder folder;
    QList<int> laidOut;
    EditorWindow window(folder.Path());
    {
        QVERIFY(window.Open());
        FlexGrid& list = window.form.MSFlexGrid1();
        if (dragged)
            list.horizontalHeader()->resizeSection(0, 90);
        laidOut = list.ColumnWidths();
        window.form.resize(window.form.size() + QSize(extraWidth, 0));
        QTRY_COMPARE(window.form.ClientArea().width(), 719 + extraWidth);
        const QList<int> grown = list.ColumnWidths();
        QCOMPARE(grown.at(0), laidOut.at(0));
        QCOMPARE(grown.at(2), laidOut.at(2));
        QCOMPARE(grown.at(1), laidOut.at(1) + (dragged ? 0 : extraWidth));
        window.form.close();
    }
    // The next run, at the laid-out size again: the title is as wide as at
    // the first run's laid-out size.
    ScriptedToolkit kit;
    Form_Server next(folder.Path(), kit.Take());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.Form_Load();
    next.resize(next.minimumSize());
    QTRY_COMPARE(next.ClientArea().width(), 719);
    QCOMPARE(next.MSFlexGrid1().ColumnWidths(), laidOut);
}

QTEST_MAIN(WindowFrameTest)
#include "tst_window_frame.moc"
