// Every control of the window and of its dialogs as a screen reader meets it:
// each window walked through its accessible interfaces, as the accessibility
// bus lists them. Every button, text box, combo box, list, table and check box
// has a name, no two of one window share one, every caption names the control
// beside it, no table or list keeps Tab, and every dialog has a default
// button and closes with Esc without an answer. A new dialog joins the table
// of windows below.
#include "editor/CatalogFolderPrompt.h"
#include "check/window/CheckWindow.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/transfer/TransferDialogs.h"
#include "editor/safety/SafetyDialogs.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/MessageBox.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

using Inspect = std::function<void(QWidget& window)>;

// The kinds of control an operator works with; the rest (labels, panes,
// scroll bars) is read, not used.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// A combo box, list or table is one control: its parts are its own.
bool isWhole(QAccessible::Role role)
{
    return role == QAccessible::ComboBox || role == QAccessible::List || role == QAccessible::Table
        || role == QAccessible::Tree || role == QAccessible::MenuBar;
}

struct Reached
{
    QAccessibleInterface* control;
    QWidget* widget;
    QString place; // how the walk got there
};

void walk(QAccessibleInterface* parent, const QString& place, QList<Reached>& reached)
{
    for (int index = 0; index < parent->childCount(); ++index) {
        QAccessibleInterface* child = parent->child(index);
        auto* widget = child != nullptr ? qobject_cast<QWidget*>(child->object()) : nullptr;
        if (widget == nullptr)
            continue;
        const QString here = QStringLiteral("%1/%2").arg(place, QString::fromLatin1(widget->metaObject()->className()));
        if (isControl(child->role()))
            reached.append({child, widget, here});
        if (!isWhole(child->role()))
            walk(child, here, reached);
    }
}

QString named(const Reached& control)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(control.place, control.widget->objectName(), control.control->text(QAccessible::Name));
}

bool hasAccessKey(const QString& text)
{
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() && text[amp + 1] != QLatin1Char('&');
}


// A table cell's column headers, left in Qt's cache of interfaces as a
// screen reader's bridge leaves them: Qt 6.4 makes a new header interface at
// each call and keeps none, so a caller that only reads it would lose it.
QList<QAccessibleInterface*> columnHeaders(QAccessibleInterface& cell)
{
    const QList<QAccessibleInterface*> headers = cell.tableCellInterface()->columnHeaderCells();
    for (QAccessibleInterface* header : headers)
        QAccessible::uniqueId(header);
    return headers;
}
struct Expected
{
    QList<QAccessible::Role> roles; // of the window itself
    QStringList uncaptioned;        // object names of labels that caption nothing
    QStringList names;              // controls the walk must reach, by name
    bool dialog = true;
};

// What a screen reader would find wrong with `window`.
QStringList problemsOf(QWidget& window, const Expected& expected)
{
    QStringList problems;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    if (root == nullptr)
        return {QStringLiteral("no accessible interface")};
    if (!expected.roles.contains(root->role()))
        problems.append(QStringLiteral("the window presents itself as role %1").arg(int(root->role())));

    QList<Reached> reached;
    walk(root, QString(), reached);
    QHash<QString, QString> byName;
    for (const Reached& control : reached) {
        const QString name = control.control->text(QAccessible::Name).trimmed();
        if (name.isEmpty()) {
            problems.append(QStringLiteral("no name: ") + named(control));
            continue;
        }
        if (byName.contains(name))
            problems.append(QStringLiteral("one name for two controls: %1 and %2").arg(byName[name], named(control)));
        byName.insert(name, named(control));
    }
    for (const QString& name : expected.names)
        if (!byName.contains(name))
            problems.append(QStringLiteral("not reached by the walk: ") + name);

    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || qobject_cast<const PictureBox*>(label) != nullptr
            || expected.uncaptioned.contains(label->objectName()))
            continue;
        if (label->buddy() == nullptr)
            problems.append(QStringLiteral("the caption \"%1\" names no control").arg(label->text()));
    }

    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (view->window() != &window)
            continue; // a combo box's drop-down list
        if (view->tabKeyNavigation())
            problems.append(QStringLiteral("Tab stays in %1").arg(view->accessibleName()));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(const_cast<QAbstractItemView*>(view));
        // A list has no headers; a table's columns are read with theirs.
        if (table->role() != QAccessible::Table || table->tableInterface() == nullptr
            || table->tableInterface()->rowCount() == 0)
            continue;
        for (int column = 0; column < table->tableInterface()->columnCount(); ++column) {
            QAccessibleInterface* cell = table->tableInterface()->cellAt(0, column);
            const QList<QAccessibleInterface*> headers = columnHeaders(*cell);
            if (headers.isEmpty() || headers.first()->text(QAccessible::Name).trimmed().isEmpty())
                problems.append(QStringLiteral("column %1 of %2 is read without a header").arg(column).arg(view->accessibleName()));
        }
    }

    if (const auto* bar = window.findChild<QMenuBar*>()) {
        for (const QAction* menu : bar->actions()) {
            if (!hasAccessKey(menu->text()))
                problems.append(QStringLiteral("the menu %1 has no access key").arg(menu->text()));
            if (menu->menu() == nullptr)
                continue;
            for (const QAction* item : menu->menu()->actions())
                if (!item->isSeparator() && !hasAccessKey(item->text()) && item->shortcut().isEmpty())
                    problems.append(QStringLiteral("the item %1 has neither access key nor shortcut").arg(item->text()));
        }
    }

    if (expected.dialog) {
        bool withDefault = false;
        for (const QPushButton* button : window.findChildren<QPushButton*>())
            withDefault = withDefault || (button->isDefault() && button->isVisible() && button->isEnabled());
        if (!withDefault)
            problems.append(QStringLiteral("no default button"));
    }
    return problems;
}

// Inspects the modal dialog that `show` opens, presses Esc in it, and returns
// what `show` returned. `closedByEsc` is false when Esc left it open (it is
// then rejected, so that the test goes on).
template <typename Show>
auto whileModal(const Inspect& inspect, bool& closedByEsc, Show show)
{
    closedByEsc = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll.stop();
        inspect(*dialog);
        QWidget* focused = dialog->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : dialog, Qt::Key_Escape);
        closedByEsc = !dialog->isVisible();
        if (!closedByEsc)
            if (auto* box = qobject_cast<QDialog*>(dialog))
                box->reject();
    });
    poll.start();
    return show();
}

// The catalog the windows are opened on: its paths are on a share that is not
// mounted, so the check finds each movie unreachable.
struct OpenEditor
{
    OpenEditor()
    {
        ok = folder.AddMovies({Movie(QStringLiteral("爱情"), QStringLiteral("甜蜜蜜"), QStringLiteral("1996-11-02")),
                               Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-20")),
                               Movie(QStringLiteral("动作"), QStringLiteral("英雄本色"), QStringLiteral("1986-08-02"))})
                 .ok()
            && folder.WriteFile(QStringLiteral("mounts"), QByteArray());
        window.form.SetMountTable(folder.Path() + QStringLiteral("/mounts"));
        ok = ok && window.Open();
    }

    ProgramFolder folder;
    EditorWindow window{folder.Path()};
    bool ok = false;
};

PreviewTable twoRows()
{
    return PreviewTable{{QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("date")},
                        {{QStringLiteral("爱情"), QStringLiteral("甜蜜蜜"), QStringLiteral("1996-11-02")},
                         {QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-20")}}};
}

const Expected DialogWindow{{QAccessible::Dialog}, {QStringLiteral("message")}, {}, true};
const Expected MessageWindow{{QAccessible::AlertMessage, QAccessible::Dialog},
                             {QStringLiteral("qt_msgbox_label"), QStringLiteral("qt_msgbox_informativelabel")},
                             {},
                             true};

struct WindowCase
{
    const char* name;
    Expected expected;
    // Shows the window on the open editor, runs `inspect` while it is up and
    // returns whether it went away as Esc should leave it: closed, nothing
    // chosen.
    std::function<bool(OpenEditor& editor, const Inspect& inspect)> open;
};

// Every window and dialog of the program, as the operator opens it. Qt's own
// file dialogs (opening a file or folder, exporting) are left out: their
// controls are Qt's.
QList<WindowCase> windowCases()
{
    return {
        {"editor window",
         {{QAccessible::Window},
          {QStringLiteral("Label3")},
          {QStringLiteral("电影列表"), QStringLiteral("搜索"), QStringLiteral("粘贴片名"), QStringLiteral("选择电影文件")},
          false},
         [](OpenEditor& editor, const Inspect& inspect) {
             inspect(editor.window.form);
             return true;
         }},
        {"check window",
         {{QAccessible::Window}, {QStringLiteral("status")}, {QStringLiteral("检查结果")}, false},
         [](OpenEditor& editor, const Inspect& inspect) {
             MenuItem(editor.window.form, MainMenus::Name::Tools, QStringLiteral("检查目录"))->trigger();
             CheckWindow* check = editor.window.form.CatalogCheckWindow();
             if (check == nullptr || !QTest::qWaitFor([&] { return !check->IsRunning(); }, 30000))
                 return false;
             inspect(*check);
             QTest::keyClick(&check->Table(), Qt::Key_Escape);
             return QTest::qWaitFor([&] { return editor.window.form.CatalogCheckWindow() == nullptr; });
         }},
        {"restore backup", DialogWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             BackupList backups({{QStringLiteral("/b/tarvio-20261213-101500.mdb"), {QDate(2026, 12, 13), QTime(10, 15), 1}, 4096, true, 3},
                                 {QStringLiteral("/b/tarvio-20261212-090000.mdb"), {QDate(2026, 12, 12), QTime(9, 0), 1}, 4096, true, std::nullopt}},
                                std::chrono::seconds(5));
             WidgetSafetyDialogs dialogs;
             bool closed = false;
             const auto chosen = whileModal(inspect, closed, [&] { return dialogs.ChooseBackup(&editor.window.form, backups); });
             return closed && !chosen;
         }},
        {"path move, a search shown", DialogWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             WidgetSafetyDialogs dialogs;
             bool closed = false;
             const auto asked = whileModal(inspect, closed, [&] {
                 return dialogs.AskPathMove(&editor.window.form, QStringLiteral("\\\\srv\\mov"), 2);
             });
             return closed && !asked;
         }},
        {"path move, no search", DialogWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             WidgetSafetyDialogs dialogs;
             bool closed = false;
             const auto asked = whileModal(inspect, closed, [&] {
                 return dialogs.AskPathMove(&editor.window.form, QString(), std::nullopt);
             });
             return closed && !asked;
         }},
        {"Access import preview", DialogWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             const auto dialogs = SystemTransferDialogs();
             bool closed = false;
             const auto chosen = whileModal(inspect, closed, [&] {
                 return dialogs->PreviewAccess(&editor.window.form, QStringLiteral("旧目录.mdb"), true,
                                               [](Jet3CodePage) { return Result<PreviewTable>(twoRows()); });
             });
             return closed && !chosen;
         }},
        {"CSV import preview", DialogWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             const auto dialogs = SystemTransferDialogs();
             bool closed = false;
             const auto chosen = whileModal(inspect, closed, [&] {
                 return dialogs->PreviewCsv(&editor.window.form, QStringLiteral("电影.csv"), CsvEncoding::Utf8,
                                            [](CsvEncoding) { return Result<PreviewTable>(twoRows()); });
             });
             return closed && !chosen;
         }},
        {"message, OK", MessageWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             DialogMessageBox box;
             bool closed = false;
             const int answer = whileModal(inspect, closed, [&] {
                 return box.Show(&editor.window.form, QStringLiteral("修改成功！"), MsgStyleOk);
             });
             return closed && answer == MsgAnswerOk; // OK is all it offers
         }},
        {"message, OK and Cancel", MessageWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             DialogMessageBox box;
             bool closed = false;
             const int answer = whileModal(inspect, closed, [&] {
                 return box.Show(&editor.window.form, QStringLiteral("确定要删除吗？"), MsgStyleOkCancel);
             });
             return closed && answer == MsgAnswerCancel;
         }},
        {"folder prompt", MessageWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             DialogMessageBox box;
             ScriptedFolderDialog folders;
             bool closed = false;
             const auto settled = whileModal(inspect, closed, [&] {
                 return SettleCatalogFolder(FolderChoice{QString(), FolderOrigin::None}, box, folders, &editor.window.form);
             });
             return closed && !settled && folders.StartFoldersShown().isEmpty();
         }},
        {"new catalog question", MessageWindow,
         [](OpenEditor& editor, const Inspect& inspect) {
             DialogMessageBox box;
             bool closed = false;
             const int answer = whileModal(inspect, closed, [&] {
                 return box.Show(&editor.window.form, QStringLiteral("要在这里新建一个空的电影目录吗？"), MsgStyleNewCancel);
             });
             return closed && answer == MsgAnswerCancel;
         }},
    };
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void everyWindow_data();
    void everyWindow();
    void captionsNameTheirBoxes();
    void searchFieldFollowsTheLayoutsTabOrder();
    void statusLineIsReadAsWhatItSays();
};

void AccessibilityTest::everyWindow_data()
{
    QTest::addColumn<int>("index");
    const QList<WindowCase> cases = windowCases();
    for (int index = 0; index < cases.size(); ++index)
        QTest::newRow(cases[index].name) << index;
}

void AccessibilityTest::everyWindow()
{
    QFETCH(int, index);
    const WindowCase shown = windowCases().at(index);
    OpenEditor editor;
    QVERIFY(editor.ok);
    QStringList problems;
    bool inspected = false;
    const bool leftAsItWas = shown.open(editor, [&](QWidget& window) {
        inspected = true;
        problems = problemsOf(window, shown.expected);
    });
    QVERIFY(inspected);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(leftAsItWas, "Esc did not close it, or something was chosen");
}

// The captions of the layout name the boxes beside them, by their own words,
// and are linked to them for a screen reader; the list's columns are read
// with their headers' words, without the spaces that widen them.
void AccessibilityTest::captionsNameTheirBoxes()
{
    OpenEditor editor;
    QVERIFY(editor.ok);
    Form_Server& form = editor.window.form;
    const std::pair<QLabel*, QWidget*> captions[] = {
        {&form.Label1(1), &form.Text1(1)},          {&form.Label1(2), &form.Text1(2)},
        {&form.Label2(0), &form.Combo1()},          {&form.Label2(1), &form.Text2(1).Widget()},
        {&form.Label2(2), &form.Text2(2).Widget()}, {&form.Label2(3), &form.Text2(3).Widget()},
        {&form.Label2(5), &form.Text2(0).Widget()}, {&form.Label2(6), &form.Text2(5).Widget()},
    };
    for (const auto& [label, box] : captions) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(box);
        QStringList labelledBy;
        for (const auto& [other, relation] : control->relations(QAccessible::Label))
            labelledBy.append(other->text(QAccessible::Name));
        QCOMPARE(labelledBy, QStringList{label->text()});
        // A combo box is read by its value; its caption reaches the reader
        // through the link above.
        if (box != &form.Combo1())
            QCOMPARE(control->text(QAccessible::Name), label->text());
    }
    form.Combo1().SetText(QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(&form.Combo1())->text(QAccessible::Name), form.Label2(0).text());

    QAccessibleTableInterface* list = QAccessible::queryAccessibleInterface(&form.MSFlexGrid1())->tableInterface();
    QVERIFY(list != nullptr);
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column)
        headers.append(columnHeaders(*list->cellAt(0, column)).value(0)->text(QAccessible::Name));
    QCOMPARE(headers, (QStringList{QStringLiteral("类型"), QStringLiteral("片名"), QStringLiteral("收录日期")}));
}

// Tab goes through the layout's controls as it always did, then reaches the
// search field, then the list again; Shift+Tab walks back.
void AccessibilityTest::searchFieldFollowsTheLayoutsTabOrder()
{
    OpenEditor editor;
    QVERIFY(editor.ok);
    Form_Server& form = editor.window.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Command4().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&form.Command4(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &form.Search().Field());
    QTest::keyClick(&form.Search().Field(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &form.MSFlexGrid1());
    QTest::keyClick(&form.MSFlexGrid1(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &form.Search().Field());
}

// The status line is a status bar whose name is what it says: each change of
// its text is sent to the screen reader as a change of that name (Qt sends
// it; headless, no reader listens, so the name itself is checked here).
void AccessibilityTest::statusLineIsReadAsWhatItSays()
{
    OpenEditor editor;
    QVERIFY(editor.ok);
    Form_Server& form = editor.window.form;
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(&form.Label3());
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("一共有[3]部电影；共[2]类"));
    form.Search().FocusField();
    QTest::keyClicks(&form.Search().Field(), QStringLiteral("yx"));
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("一共有[3]部电影；共[2]类，显示[2]部"));
    QCOMPARE(status->text(QAccessible::Description), QString()); // not the line once more
    QTest::keyClick(&form.Search().Field(), Qt::Key_Escape);
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("一共有[3]部电影；共[2]类"));
    // A folder whose catalog cannot be opened empties the line.
    form.SetCatalogFolder(editor.folder.Path() + QStringLiteral("/不存在"), false);
    QCOMPARE(QAccessible::queryAccessibleInterface(&form.Label3())->text(QAccessible::Name), QString());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
