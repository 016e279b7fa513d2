// The toolkit's controls and seams on their own: the grid's rows and cells,
// the text boxes' line breaks, the type box's refusals, the message box as
// the operator sees it, and the picture loader's errors.
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/MessageBox.h"
#include "toolkit/PictureLoader.h"
#include "ScriptedToolkit.h"
#include "toolkit/TextArea.h"
#include "toolkit/ToolkitErrors.h"

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace selvaro;

namespace {

QStringList Row(const FlexGrid& grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.Cols(); ++col)
        texts.append(grid.TextMatrix(row, col).value());
    return texts;
}

// Types Chinese text as an input method delivers it: one key event carrying
// the text (QTest's key clicks take Latin-1 only).
void TypeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// A 1 x 1 GIF; Qt reads GIF but does not write it.
const QByteArray TinyGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

} // namespace

class ToolkitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridAddItem_data();
    void gridAddItem();
    void gridRowsAndCells();
    void gridReportsOnlyChosenCells();
    void textAreaLineBreaks_data();
    void textAreaLineBreaks();
    void comboRefusals();
    void messageBox_data();
    void messageBox();
    void pictureLoader_data();
    void pictureLoader();
    void fileTitle_data();
    void fileTitle();

private:
    QTranslator m_qtTexts;
    QTemporaryDir m_dir;
};

void ToolkitTest::initTestCase()
{
    QVERIFY(m_qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&m_qtTexts);
    QVERIFY(m_dir.isValid());
}

void ToolkitTest::gridAddItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("three cells") << QStringLiteral("动作\t长街追风\t2023-05-14")
                                 << QStringList{QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14")};
    QTest::newRow("one cell") << QStringLiteral("动作") << QStringList{QStringLiteral("动作"), QString(), QString()};
    QTest::newRow("empty cells kept in place") << QStringLiteral("\t片名\t")
                                               << QStringList{QString(), QStringLiteral("片名"), QString()};
    QTest::newRow("more cells than columns") << QStringLiteral("a\tb\tc\td") << QStringList{"a", "b", "c"};
    QTest::newRow("empty text") << QString() << QStringList{QString(), QString(), QString()};
    QTest::newRow("spaces kept") << QStringLiteral(" a \t b\t") << QStringList{" a ", " b", QString()};
}

void ToolkitTest::gridAddItem()
{
    QFETCH(QString, text);
    QFETCH(QStringList, cells);
    FlexGrid grid;
    grid.SetFormatString(QStringLiteral("类型|片名|日期"));
    grid.AddItem(QStringLiteral("x\ty\tz"));
    grid.AddItem(text);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(Row(grid, 2), cells);
    QCOMPARE(Row(grid, 1), (QStringList{"x", "y", "z"}));
}

void ToolkitTest::gridRowsAndCells()
{
    FlexGrid grid;
    grid.SetFormatString(QStringLiteral("类  型|片      名|日期"));
    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(Row(grid, 0), (QStringList{QStringLiteral("类  型"), QStringLiteral("片      名"), QStringLiteral("日期")}));
    const int titleWidth = grid.columnWidth(1);
    QVERIFY(titleWidth > grid.columnWidth(0));

    grid.AddRows({"a1", "b1", "c1", "a2", "b2", "c2", "a3"});
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(Row(grid, 3), (QStringList{"a3", "", ""}));

    // Removing a row moves the rows below it up.
    QVERIFY(grid.RemoveItem(2));
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(Row(grid, 2), (QStringList{"a3", "", ""}));

    // The header row cannot go, nor a row that is not there.
    const Status header = grid.RemoveItem(0);
    QVERIFY(!header);
    QCOMPARE(header.failure().number, ToolkitError::CannotRemoveHeaderRow);
    const Status beyond = grid.RemoveItem(3);
    QVERIFY(!beyond);
    QCOMPARE(beyond.failure().number, ToolkitError::SubscriptOutOfRange);
    QCOMPARE(grid.Rows(), 3);
    QVERIFY(!grid.TextMatrix(3, 0));
    QVERIFY(!grid.TextMatrix(1, 3));
    QVERIFY(!grid.TextMatrix(-1, 0));
    QCOMPARE(grid.TextMatrix(1, 3).failure().number, ToolkitError::SubscriptOutOfRange);

    // Clear empties every cell, the header's too; rows, columns and widths stay.
    grid.Clear();
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(Row(grid, 0), (QStringList{"", "", ""}));
    QCOMPARE(Row(grid, 1), (QStringList{"", "", ""}));
    QCOMPARE(grid.columnWidth(1), titleWidth);

    grid.SetRows(1);
    QCOMPARE(grid.Rows(), 1);
    grid.SetRows(3);
    QCOMPARE(Row(grid, 2), (QStringList{"", "", ""}));
}

// The grid reports a change of the current cell when one is chosen (another
// row, or another column of the same row), never when rows come and go.
void ToolkitTest::gridReportsOnlyChosenCells()
{
    FlexGrid grid;
    grid.SetFormatString(QStringLiteral("a|b|c"));
    grid.AddRows({"1", "1", "1", "2", "2", "2", "3", "3", "3"});
    QSignalSpy changes(&grid, &FlexGrid::RowColChange);

    // Getting the focus chooses no cell; the arrow key then chooses the first.
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setFocus(Qt::TabFocusReason);
    QVERIFY(grid.hasFocus());
    QCOMPARE(changes.size(), 0);
    QCOMPARE(grid.Row(), -1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(grid.Row(), 1);
    changes.clear();

    QVERIFY(grid.SetCurrentCell(2, 0));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(grid.Row(), 2);
    QVERIFY(grid.SetCurrentCell(2, 2));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(grid.Col(), 2);
    QVERIFY(grid.SetCurrentCell(2, 2));
    QCOMPARE(changes.size(), 2);
    QVERIFY(!grid.SetCurrentCell(0, 0));
    QVERIFY(!grid.SetCurrentCell(4, 0));

    QVERIFY(grid.RemoveItem(2)); // the current row itself
    grid.AddItem(QStringLiteral("4\t4\t4"));
    QVERIFY(grid.RemoveItem(1));
    grid.SetRows(1);
    grid.AddRows({"5", "5", "5"});
    grid.Clear();
    QCOMPARE(changes.size(), 2);
}

void ToolkitTest::textAreaLineBreaks_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QStringLiteral("第一行\r\n第二行") << QStringLiteral("第一行\n第二行")
                           << QStringLiteral("第一行\r\n第二行");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("trailing CR LF") << QStringLiteral("简介\r\n") << QStringLiteral("简介\n") << QStringLiteral("简介\r\n");
    QTest::newRow("blank lines") << QStringLiteral("\r\n\r\nx") << QStringLiteral("\n\nx") << QStringLiteral("\r\n\r\nx");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void ToolkitTest::textAreaLineBreaks()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    TextArea area;
    area.SetText(given);
    QCOMPARE(area.toPlainText(), shown);
    QCOMPARE(area.Text(), text);
}

void ToolkitTest::comboRefusals()
{
    ComboBox combo;
    combo.SetText(QStringLiteral("打了一半"));
    const Status none = combo.SetListIndex(0);
    QVERIFY(!none);
    QCOMPARE(none.failure().number, ToolkitError::InvalidPropertyValue);
    QCOMPARE(combo.Text(), QStringLiteral("打了一半"));

    combo.AddItems({QStringLiteral("动作"), QStringLiteral("科幻")});
    QVERIFY(combo.SetListIndex(1));
    QCOMPARE(combo.Text(), QStringLiteral("科幻"));
    QVERIFY(!combo.SetListIndex(2));
    QCOMPARE(combo.Text(), QStringLiteral("科幻"));
    QCOMPARE(combo.RemoveItem(5).failure().number, ToolkitError::InvalidCall);

    // A typed type stays typed: Enter adds no item.
    combo.show();
    combo.setFocus();
    combo.lineEdit()->selectAll();
    TypeText(combo.lineEdit(), QStringLiteral("纪录片"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    QCOMPARE(combo.Text(), QStringLiteral("纪录片"));
    QCOMPARE(combo.ListCount(), 2);
}

void ToolkitTest::messageBox_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("style 0") << MsgStyleOk << QStringList{QStringLiteral("确定")};
    QTest::newRow("style 1") << MsgStyleOkCancel << QStringList{QStringLiteral("确定"), QStringLiteral("取消")};
}

// The box as the operator sees it: caption Selvaro, no icon, the text as
// given (never read as markup), Chinese buttons, OK as the default.
void ToolkitTest::messageBox()
{
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    const QString text = QStringLiteral("是否真的删除[<b>第七颗月亮</b>]电影记录");
    const auto box = BuildMessageBox(nullptr, text, style);

    QCOMPARE(box->windowTitle(), QStringLiteral("Selvaro"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(box->windowModality() != Qt::NonModal);
    QStringList shown;
    for (QAbstractButton* button : box->buttons())
        shown.append(button->text().remove(QLatin1Char('&')));
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
    QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
}

void ToolkitTest::pictureLoader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format"); // written with QImage; empty: raw bytes below
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");         // 0: loads

    QTest::newRow("png") << "a.png" << QByteArray("PNG") << QByteArray() << 0;
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPEG") << QByteArray() << 0;
    QTest::newRow("bmp") << "a.bmp" << QByteArray("BMP") << QByteArray() << 0;
    QTest::newRow("gif") << "a.gif" << QByteArray() << TinyGif << 0;
    QTest::newRow("missing file") << "nothing.jpg" << QByteArray() << QByteArray() << ToolkitError::FileNotFound;
    QTest::newRow("no path") << "" << QByteArray() << QByteArray() << ToolkitError::FileNotFound;
    QTest::newRow("no picture") << "notes.jpg" << QByteArray() << QByteArray("这不是图片") << ToolkitError::InvalidPicture;
    QTest::newRow("empty file") << "empty.png" << QByteArray() << QByteArray("") << ToolkitError::InvalidPicture;
    QTest::newRow("folder") << "sub" << QByteArray() << QByteArray() << ToolkitError::PathAccess;
}

void ToolkitTest::pictureLoader()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);

    const QString path = file.isEmpty() ? QString() : QDir(m_dir.path()).filePath(file);
    if (!format.isEmpty()) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, format.constData()));
    } else if (!bytes.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    } else if (file == QLatin1String("sub")) {
        QVERIFY(QDir(m_dir.path()).mkpath(file));
    }

    ImageFileLoader loader;
    const QSize box(113, 113);
    const Result<QImage> loaded = loader.LoadPicture(path, box);
    if (error == 0) {
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.failure().description));
        QCOMPARE(loaded.value().size(), box);
    } else {
        QVERIFY(!loaded);
        QCOMPARE(loaded.failure().number, error);
        QVERIFY(!loaded.failure().description.isEmpty());
    }
}

void ToolkitTest::fileTitle_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("file") << QStringLiteral("/mnt/mov/电影/长街追风.mp4") << QStringLiteral("长街追风.mp4") << false;
    QTest::newRow("cancelled") << QString() << QString() << true;
}

void ToolkitTest::fileTitle()
{
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(bool, cancelled);
    ScriptedOpenFileDialog dialog;
    dialog.QueueFile(QStringLiteral("/old/earlier.avi"));
    QVERIFY(dialog.ShowOpen(nullptr));
    dialog.SetInitDir(QStringLiteral("/mnt/mov"));
    if (chosen.isEmpty())
        dialog.QueueCancel();
    else
        dialog.QueueFile(chosen);

    QCOMPARE(dialog.ShowOpen(nullptr), !cancelled);
    QCOMPARE(dialog.FileTitle(), title); // never the earlier choice
    QCOMPARE(dialog.Cancelled(), cancelled);
    QCOMPARE(dialog.InitDirsShown().last(), QStringLiteral("/mnt/mov"));
}

QTEST_MAIN(ToolkitTest)
#include "tst_toolkit.moc"
