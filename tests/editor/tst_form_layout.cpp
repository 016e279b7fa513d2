// The window's controls: names, kinds, texts, places, tab order, fonts, and
// how the window opens and closes.
#include "tests/editor/EditorFixture.h"
#include "editor/EntryTexts.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextArea.h"
#include "toolkit/TextLine.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Marks Image1, the only row with no place in the Tab order.
constexpr int NoTabStop = -1;

// The control named as in the layout: "Text2(5)" is member 5 of Text2.
QWidget* controlNamed(Form_Server& form, const QString& name)
{
    // Static, so the pattern is built once for all calls. It splits e.g. Text2(5) into the array
    // name Text2 and the index 5.
    static const QRegularExpression member(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = member.match(name);
    if (match.hasMatch()) {
        const QString array = match.captured(1);
        const int index = match.captured(2).toInt();
        if (array == QLatin1String("Text1"))
            return &form.Text1(index);
        // For Text2 the widget on screen is returned, so it can be compared with parents and with
        // the focus widget.
        if (array == QLatin1String("Text2"))
            return &form.Text2(index).Widget();
        if (array == QLatin1String("Label1"))
            return &form.Label1(index);
        if (array == QLatin1String("Label2"))
            return &form.Label2(index);
        if (array == QLatin1String("Command1"))
            return &form.Command1(index);
        if (array == QLatin1String("Command3"))
            return &form.Command3(index);
        // Unknown array names give nullptr, like unknown single names below. controls() and
        // tabOrder treat that as a failure.
        return nullptr;
    }
    if (name == QLatin1String("MSFlexGrid1"))
        return &form.MSFlexGrid1();
    if (name == QLatin1String("Combo1"))
        return &form.Combo1();
    if (name == QLatin1String("Command2"))
        return &form.Command2();
    if (name == QLatin1String("Command4"))
        return &form.Command4();
    if (name == QLatin1String("Label3"))
        return &form.Label3();
    if (name == QLatin1String("Image1"))
        return &form.Image1();
    if (name == QLatin1String("search field"))
        return &form.Search().Field();
    return nullptr;
}

bool isKind(QWidget* control, const QString& kind)
{
    if (kind == QLatin1String("grid"))
        return qobject_cast<FlexGrid*>(control) != nullptr;
    if (kind == QLatin1String("text box"))
        return qobject_cast<TextLine*>(control) != nullptr;
    // A multi-line box must also always show its vertical scroll bar.
    if (kind == QLatin1String("multi-line text box")) {
        const auto* area = qobject_cast<TextArea*>(control);
        return area != nullptr && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    }
    if (kind == QLatin1String("label"))
        return qobject_cast<QLabel*>(control) != nullptr && qobject_cast<PictureBox*>(control) == nullptr;
    if (kind == QLatin1String("editable combo box")) {
        const auto* combo = qobject_cast<ComboBox*>(control);
        return combo != nullptr && combo->isEditable();
    }
    if (kind == QLatin1String("button"))
        return qobject_cast<QPushButton*>(control) != nullptr;
    if (kind == QLatin1String("image"))
        return qobject_cast<PictureBox*>(control) != nullptr;
    return false;
}

QString shownText(QWidget* control)
{
    if (const auto* box = dynamic_cast<TextBox*>(control))
        return box->Text();
    if (const auto* combo = qobject_cast<ComboBox*>(control))
        return combo->Text();
    if (const auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    // Checked before QLabel, so the image reports no text.
    if (qobject_cast<PictureBox*>(control) != nullptr)
        return QString();
    if (const auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return QString();
}

// Every character of `text` has a glyph in the font the control draws with.
bool drawsWithoutBoxes(const QWidget* control, const QString& text)
{
    // Uses the font the control itself draws with. Whitespace is skipped, including the CR LF that
    // ends the default synopsis.
    const QFontMetrics metrics(control->font());
    for (const QChar character : text)
        if (!character.isSpace() && !metrics.inFont(character))
            return false;
    return true;
}

QWidget* controlHolding(Form_Server& form, QWidget* focused, const QStringList& names)
{
    // Climbs from the focused widget through its parents up to the form and returns the first
    // named control it meets. Focus on a child widget inside a control still counts as that
    // control.
    for (QWidget* widget = focused; widget != nullptr && widget != &form; widget = widget->parentWidget())
        for (const QString& name : names)
            if (controlNamed(form, name) == widget)
                return widget;
    return nullptr;
}

struct LayoutRow
{
    int tab;
    const char* name;
    const char* kind;
    QString text;
    // Positions and sizes in units of 1/15 pixel, as controls() converts them: {120, 1200, 5415,
    // 6615} becomes x 8, y 80, width 361, height 441.
    QRect twips;
};

QList<LayoutRow> layoutTable()
{
    const QString share = QString::fromUtf8(InitialSharePath);
    const QString synopsis = QString::fromUtf8(DefaultSynopsis) + QStringLiteral("\r\n");
    // Rows are in Tab order. tabOrder drops the labels and the NoTabStop row when it builds its
    // expected sequence.
    return {
        {0, "MSFlexGrid1", "grid", {}, {120, 1200, 5415, 6615}},
        {1, "Text1(1)", "text box", share, {240, 480, 2415, 270}},
        {2, "Label1(1)", "label", QStringLiteral("图片网络路径"), {240, 120, 2295, 255}},
        {3, "Label1(2)", "label", QStringLiteral("电影文件网络路径"), {2880, 120, 2295, 255}},
        {4, "Text1(2)", "text box", share, {2880, 480, 2295, 270}},
        {5, "Text2(1)", "text box", {}, {6480, 480, 3255, 270}},
        {6, "Text2(2)", "text box", {}, {6480, 840, 3255, 270}},
        {7, "Text2(3)", "text box", {}, {6480, 1200, 3255, 270}},
        {8, "Text2(4)", "text box", QStringLiteral("Text2"), {8520, 120, 1215, 270}},
        {9, "Label2(0)", "label", QStringLiteral("类型"), {5760, 240, 495, 255}},
        {10, "Combo1", "editable combo box", {}, {6480, 120, 1455, 300}},
        {11, "Label2(1)", "label", QStringLiteral("片名"), {5760, 600, 735, 255}},
        {12, "Label2(2)", "label", QStringLiteral("演员"), {5760, 960, 735, 255}},
        {13, "Label2(3)", "label", QStringLiteral("图片"), {5760, 1320, 735, 255}},
        {14, "Text2(0)", "multi-line text box", {}, {5760, 2040, 2775, 1695}},
        {15, "Label2(5)", "label", QStringLiteral("电影文件"), {5760, 1680, 735, 255}},
        {16, "Text2(5)", "multi-line text box", synopsis, {5760, 4200, 4815, 3135}},
        {17, "Label2(6)", "label", QStringLiteral("简介"), {5880, 3840, 735, 255}},
        {18, "Command1(4)", "button", QStringLiteral("当前日期"), {9840, 120, 855, 300}},
        {19, "Command1(1)", "button", QStringLiteral("贴"), {9840, 480, 615, 300}},
        {20, "Command1(2)", "button", QStringLiteral("贴"), {9840, 840, 615, 300}},
        {21, "Command1(3)", "button", QStringLiteral("..."), {9840, 1200, 615, 300}},
        {22, "Command1(0)", "button", QStringLiteral("..."), {6840, 1680, 615, 300}},
        {23, "Command1(5)", "button", QStringLiteral("贴"), {6720, 3840, 615, 300}},
        {24, "Command2", "button", QStringLiteral("测试图片"), {9240, 1560, 1095, 300}},
        {25, "Command3(0)", "button", QStringLiteral("添加"), {5880, 7560, 975, 375}},
        {26, "Command3(1)", "button", QStringLiteral("确定修改"), {7200, 7560, 975, 375}},
        {27, "Command3(2)", "button", QStringLiteral("退出"), {9840, 7560, 735, 375}},
        {28, "Command3(3)", "button", QStringLiteral("删除该电影"), {8400, 7560, 1215, 375}},
        {29, "Command4", "button", QStringLiteral("刷新"), {240, 840, 855, 300}},
        {30, "Label3", "label", {}, {1560, 840, 3735, 255}},
        {NoTabStop, "Image1", "image", {}, {8880, 2040, 1695, 1695}},
    };
}

} // namespace

class FormLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void window();
    void tabOrder();
    void closing_data();
    void closing();
};

void FormLayoutTest::controls_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    for (const LayoutRow& row : layoutTable())
        QTest::newRow(row.name) << row.tab << QString::fromLatin1(row.kind) << row.text << row.twips;
}

// Each control as the window is built, before the catalog is read.
void FormLayoutTest::controls()
{
    QFETCH(int, tab);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, twips);

    ProgramFolder folder;
    QVERIFY(folder.IsValid());
    EditorWindow window(folder.Path());
    // The data tag is the row name, e.g. Text2(5).
    QWidget* control = controlNamed(window.form, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control != nullptr);

    // On failure, prints the class the control really has.
    QVERIFY2(isKind(control, kind), qPrintable(QStringLiteral("is a %1").arg(QString::fromLatin1(control->metaObject()->className()))));
    QCOMPARE(shownText(control), text);
    // Each control sits directly in the client area, so its geometry is relative to that area.
    QCOMPARE(control->parentWidget(), &window.form.ClientArea());
    // Integer division truncates: Text1(1) at {240, 480, 2415, 270} must be at (16, 32) and 161 by
    // 18.
    QCOMPARE(control->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QVERIFY(drawsWithoutBoxes(control, text));
    // Labels and the image never take the focus; everything else does, by Tab.
    const bool takesTab = (control->focusPolicy() & Qt::TabFocus) != 0;
    // E.g. Label2(0) with tab 9 must not take Tab, Image1 must not take it, and Command2 must.
    QCOMPARE(takesTab, tab != NoTabStop && kind != QLatin1String("label"));
}

void FormLayoutTest::window()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    Form_Server& form = window.form;

    QCOMPARE(form.windowTitle(), QStringLiteral("[Orvane]多媒体播放器-Selvaro"));
    // The laid-out area lies below the menu bar, at its size; the window
    // opens at that size, which is also its smallest.
    const int barHeight = form.Menus().Bar().height();
    QVERIFY(barHeight > 0);
    QCOMPARE(form.ClientArea().geometry(), QRect(0, barHeight, 719, 538));
    QCOMPARE(form.size(), QSize(719, 538 + barHeight));
    QCOMPARE(form.minimumSize(), form.size());
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
    QVERIFY(!form.windowIcon().pixmap(32, 32).toImage().isNull());

    // Label3 is drawn in pure blue, while Label1(1) keeps the form's own text colour.
    QCOMPARE(form.Label3().palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(form.Label1(1).palette().color(QPalette::WindowText), form.palette().color(QPalette::WindowText));

    // The grid: 宋体 9 pt where installed, otherwise a Simplified Chinese font
    // of that size; either way the font actually used draws Chinese.
    const QFont gridFont = form.MSFlexGrid1().font();
    QCOMPARE(gridFont.pointSize(), 9);
    QCOMPARE(gridFont.weight(), QFont::Normal);
    const QFontInfo used(gridFont);
    // If 宋体 is missing, the family actually used must support Simplified Chinese. Otherwise it
    // must be 宋体 itself.
    if (!QFontDatabase::hasFamily(QStringLiteral("宋体")))
        QVERIFY2(QFontDatabase::writingSystems(used.family()).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(used.family()));
    else
        QCOMPARE(used.family(), QStringLiteral("宋体"));
    const QFontMetrics gridMetrics(gridFont);
    for (const QChar character : QStringLiteral("类型片名收录日期一共有部电影共类"))
        QVERIFY(gridMetrics.inFont(character));

    // Centred on the screen when first shown; the grid has the focus.
    QVERIFY(window.Open());
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QRect screen = form.screen()->availableGeometry();
    QCOMPARE(form.ClientArea().size(), QSize(719, 538));
    // Centring allows one pixel of rounding in each direction.
    QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);
    // After opening, the grid holds the focus.
    QCOMPARE(QApplication::focusWidget(), &form.MSFlexGrid1());
    QVERIFY(window.kit.messages->History().isEmpty());
}

// Tab walks through the controls in the order of the layout, then reaches
// the search field, and wraps around to the grid.
void FormLayoutTest::tabOrder()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    QVERIFY(QTest::qWaitForWindowActive(&window.form));

    QStringList expected;
    for (const LayoutRow& row : layoutTable())
        if (row.tab != NoTabStop && QLatin1String(row.kind) != QLatin1String("label"))
            expected.append(QString::fromLatin1(row.name));
    // The search field follows the last layout control, and the first name is repeated to prove
    // the wrap back to the grid. E.g. the list starts MSFlexGrid1, Text1(1), Text1(2), Text2(1).
    expected.append(QStringLiteral("search field"));
    expected.append(expected.first());

    QStringList visited;
    QWidget* focused = QApplication::focusWidget();
    // One step per expected name: the step records which control holds the focus, then presses
    // Tab. The last step checks the wrap.
    for (qsizetype step = 0; step < expected.size(); ++step) {
        QWidget* control = controlHolding(window.form, focused, expected);
        QVERIFY2(control != nullptr, qPrintable(QStringLiteral("step %1: focus on %2").arg(step).arg(focused ? focused->objectName() : QStringLiteral("nothing"))));
        for (const QString& name : expected)
            if (controlNamed(window.form, name) == control) {
                visited.append(name);
                break;
            }
        // Tab is sent to the focused widget, as a real key press would reach it.
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    QCOMPARE(visited, expected);
}

void FormLayoutTest::closing_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("退出") << true;
    QTest::newRow("close box") << false;
}

// "退出" and the frame's close box both close the window, which ends the
// program; nothing is asked or saved.
void FormLayoutTest::closing()
{
    QFETCH(bool, byExitButton);
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    // Unsaved text in a box. After closing, the catalog must still hold no movies, which shows
    // that nothing was saved.
    window.form.Text2(1).SetText(QStringLiteral("没有保存的片名"));

    if (byExitButton)
        QTest::mouseClick(&window.form.Command3(2), Qt::LeftButton);
    else
        window.form.windowHandle()->close();

    // QTRY_VERIFY keeps processing events until the window is hidden or its timeout passes.
    QTRY_VERIFY(!window.form.isVisible());
    QVERIFY(window.kit.messages->History().isEmpty());
    // The catalog is reopened from the folder, apart from the closed window.
    Result<CatalogConnection> catalog = OpenCatalog(folder.Path());
    QVERIFY(catalog);
    const auto movies = ListMovies(catalog.value());
    QVERIFY(movies);
    QVERIFY(movies.value().empty());
}

QTEST_MAIN(FormLayoutTest)
#include "tst_form_layout.moc"
