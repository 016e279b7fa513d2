// The toolkit's controls and seams on their own: the grid's rows and cells,
// the text boxes' line breaks, the type box's refusals, the message box as
// the operator sees it, and the picture loader's errors.
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/GridSource.h"
#include "toolkit/MessageBox.h"
#include "toolkit/OpenFileDialog.h"
#include "toolkit/PictureLoader.h"
#include "tests/support/ScriptedToolkit.h"
#include "toolkit/TextArea.h"
#include "tests/support/TestFiles.h"
#include "toolkit/ToolkitErrors.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QImageWriter>
#include <QTranslator>

#include <cerrno>
#include <sys/stat.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

QStringList rowTexts(const FlexGrid& grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.Cols(); ++col)
        texts.append(grid.TextMatrix(row, col).value());
    return texts;
}

// Types Chinese text as an input method delivers it: one key event carrying
// the text (QTest's key clicks take Latin-1 only).
void typeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// Rows the grid serves without holding them, as the catalog's listing is.
class FixedRows final : public GridSource
{
public:
    explicit FixedRows(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    int RowCount() const override { return int(m_rows.size()); }
    QStringView Text(int row, int column) const override { return m_rows[row][column]; }
    qint64 Data(int row) const override { return 100 + row; }

private:
    QList<QStringList> m_rows;
};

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
    void gridServesRowsItDoesNotHold();
    void textAreaLineBreaks_data();
    void textAreaLineBreaks();
    void comboRefusals();
    void messageBox_data();
    void messageBox();
    void pictureLoader_data();
    void pictureLoader();
    void largeGreyscalePicture();
    void fileTitle_data();
    void fileTitle();
    void dialogOffersRegularFilesOnly();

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
    QCOMPARE(rowTexts(grid, 2), cells);
    QCOMPARE(rowTexts(grid, 1), (QStringList{"x", "y", "z"}));
}

void ToolkitTest::gridRowsAndCells()
{
    FlexGrid grid;
    grid.SetFormatString(QStringLiteral("类  型|片      名|日期"));
    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(rowTexts(grid, 0), (QStringList{QStringLiteral("类  型"), QStringLiteral("片      名"), QStringLiteral("日期")}));
    const int titleWidth = grid.columnWidth(1);
    QVERIFY(titleWidth > grid.columnWidth(0));

    grid.AddRows({"a1", "b1", "c1", "a2", "b2", "c2", "a3"});
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(rowTexts(grid, 3), (QStringList{"a3", "", ""}));

    // Removing a row moves the rows below it up.
    QVERIFY(grid.RemoveItem(2));
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(rowTexts(grid, 2), (QStringList{"a3", "", ""}));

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
    QCOMPARE(rowTexts(grid, 0), (QStringList{"", "", ""}));
    QCOMPARE(rowTexts(grid, 1), (QStringList{"", "", ""}));
    QCOMPARE(grid.columnWidth(1), titleWidth);

    grid.SetRows(1);
    QCOMPARE(grid.Rows(), 1);
    grid.SetRows(3);
    QCOMPARE(rowTexts(grid, 2), (QStringList{"", "", ""}));
}

// A listing the grid shows from where it lies answers the grid's own cell
// calls as rows added one by one do: texts, the number each row keeps, rows
// removed, added after it, cut off and emptied.
void ToolkitTest::gridServesRowsItDoesNotHold()
{
    FlexGrid grid;
    grid.SetFormatString(QStringLiteral("a|b|c"));
    grid.AddRows(std::make_shared<const FixedRows>(QList<QStringList>{
        {"动作", "英雄", "2002-12-20"}, {"动作", "英雄", "2003-01-01"}, {"喜剧", "", "2004-02-02"}}));
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(rowTexts(grid, 2), (QStringList{"动作", "英雄", "2003-01-01"}));
    // An empty listed text is empty text, as an empty cell added is.
    QVERIFY(!grid.TextMatrix(3, 1).value().isNull());
    QCOMPARE(grid.RowData(2).value(), 101);
    QCOMPARE(grid.Model().SourceRowWithData(102), 2);
    QCOMPARE(grid.Model().SourceText(0, 1), QStringLiteral("英雄"));

    // A row added after the listed ones, then a listed row removed: the
    // same titles keep their own row numbers.
    grid.AddItem(QStringLiteral("爱情	花样年华	2000-09-29"));
    QCOMPARE(grid.Rows(), 5);
    QCOMPARE(grid.RowData(4).value(), 0);
    QVERIFY(grid.RemoveItem(1));
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(rowTexts(grid, 1), (QStringList{"动作", "英雄", "2003-01-01"}));
    QCOMPARE(grid.RowData(1).value(), 101);
    QCOMPARE(rowTexts(grid, 3), (QStringList{"爱情", "花样年华", "2000-09-29"}));

    // Cut to fewer rows than were listed, then grown with empty ones.
    grid.SetRows(1);
    grid.AddRows(std::make_shared<const FixedRows>(
        QList<QStringList>{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}));
    grid.SetRows(3);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(rowTexts(grid, 2), (QStringList{"d", "e", "f"}));
    grid.SetRows(4);
    QCOMPARE(rowTexts(grid, 3), (QStringList{"", "", ""}));
    QCOMPARE(grid.RowData(2).value(), 101);

    // A search shows some of them; Clear empties them all, rows stay.
    grid.ShowRows(std::vector<int>{1});
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(rowTexts(grid, 1), (QStringList{"d", "e", "f"}));
    grid.ShowRows(std::nullopt);
    grid.Clear();
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(rowTexts(grid, 1), (QStringList{"", "", ""}));
    QCOMPARE(grid.RowData(1).value(), 100);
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
    typeText(combo.lineEdit(), QStringLiteral("纪录片"));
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
    QTest::addColumn<QString>("describes"); // a text the description holds

    QTest::newRow("png") << "a.png" << QByteArray("PNG") << QByteArray() << 0 << QString();
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPEG") << QByteArray() << 0 << QString();
    QTest::newRow("bmp") << "a.bmp" << QByteArray("BMP") << QByteArray() << 0 << QString();
    QTest::newRow("gif") << "a.gif" << QByteArray() << TinyGif << 0 << QString();
    QTest::newRow("missing file") << "nothing.jpg" << QByteArray() << QByteArray() << ToolkitError::FileNotFound
                                  << QString();
    QTest::newRow("no path") << "" << QByteArray() << QByteArray() << ToolkitError::FileNotFound << QString();
    QTest::newRow("no picture") << "notes.jpg" << QByteArray() << QByteArray("这不是图片")
                                << ToolkitError::InvalidPicture << QString();
    QTest::newRow("empty file") << "empty.png" << QByteArray() << QByteArray("") << ToolkitError::InvalidPicture
                                << QString();
    QTest::newRow("folder") << "sub" << QByteArray() << QByteArray() << ToolkitError::PathAccess << QString();
    // Opening these for reading waits for a writer, or reads without end.
    QTest::newRow("fifo") << "fifo.png" << QByteArray() << QByteArray() << ToolkitError::PathAccess
                          << QStringLiteral("命名管道");
    QTest::newRow("socket") << "socket.png" << QByteArray() << QByteArray() << ToolkitError::PathAccess
                            << QStringLiteral("套接字");
    QTest::newRow("device") << "/dev/zero" << QByteArray() << QByteArray() << ToolkitError::PathAccess
                            << QStringLiteral("字符设备");
    // Refused by the size its header gives, before any decoding.
    QTest::newRow("50000 x 50000") << "huge.png" << QByteArray() << PngHeader(50000, 50000)
                                   << ToolkitError::OutOfMemory << QStringLiteral("50000×50000");
    QTest::newRow("just above the limit") << "above.png" << QByteArray() << PngHeader(16385, 16384)
                                          << ToolkitError::OutOfMemory << QStringLiteral("16385×16384");
}

void ToolkitTest::pictureLoader()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(QString, describes);

    const QString path = file.isEmpty() || file.startsWith(QLatin1Char('/')) ? file : QDir(m_dir.path()).filePath(file);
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
    } else if (file == QLatin1String("fifo.png")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (file == QLatin1String("socket.png")) {
        QVERIFY(BindSocket(path));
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
        QVERIFY2(loaded.failure().description.contains(describes), qPrintable(loaded.failure().description));
    }
}

// A greyscale picture of 16000 x 16000 pixels is within the limit: it loads,
// shrunk to the box, though it decodes to more than Qt's default allocation
// limit of 256 MB allows.
void ToolkitTest::largeGreyscalePicture()
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("grey16000.png"));
    {
        QImage grey(16000, 16000, QImage::Format_Grayscale8);
        QVERIFY(!grey.isNull());
        grey.fill(200);
        QImageWriter writer(path, "png");
        writer.setCompression(1);
        QVERIFY2(writer.write(grey), qPrintable(writer.errorString()));
    }
    ImageFileLoader loader;
    const Result<QImage> loaded = loader.LoadPicture(path, QSize(113, 113));
    QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.failure().description));
    QCOMPARE(loaded.value().size(), QSize(113, 113));
    QCOMPARE(qGray(loaded.value().pixel(56, 56)), 200);
    QFile::remove(path);
}

void ToolkitTest::fileTitle_data()
{
    QTest::addColumn<QString>("chosen"); // "%1" stands for the test's folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("error"); // 0: none
    QTest::newRow("file") << QStringLiteral("/mnt/mov/电影/长街追风.mp4") << QStringLiteral("长街追风.mp4") << false << 0;
    QTest::newRow("cancelled") << QString() << QString() << true << 0;
    // Named in the dialog's file box, a FIFO is refused unopened: no choice.
    QTest::newRow("fifo") << QStringLiteral("%1/管道.avi") << QString() << true << ToolkitError::PathAccess;
    QTest::newRow("device") << QStringLiteral("/dev/null") << QString() << true << ToolkitError::PathAccess;
}

void ToolkitTest::fileTitle()
{
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(bool, cancelled);
    QFETCH(int, error);
    if (chosen.contains(QStringLiteral("%1"))) {
        chosen = chosen.arg(m_dir.path());
        QVERIFY(::mkfifo(QFile::encodeName(chosen).constData(), 0600) == 0 || errno == EEXIST);
    }
    ScriptedOpenFileDialog dialog;
    dialog.QueueFile(QStringLiteral("/old/earlier.avi"));
    QVERIFY(dialog.ShowOpen(nullptr).value());
    dialog.SetInitDir(QStringLiteral("/mnt/mov"));
    if (chosen.isEmpty())
        dialog.QueueCancel();
    else
        dialog.QueueFile(chosen);

    const Result<bool> shown = dialog.ShowOpen(nullptr);
    QCOMPARE(shown.ok(), error == 0);
    if (error == 0)
        QCOMPARE(shown.value(), !cancelled);
    else
        QCOMPARE(shown.failure().number, error);
    QCOMPARE(dialog.FileTitle(), title); // never the earlier choice
    QCOMPARE(dialog.Cancelled(), cancelled);
    QCOMPARE(dialog.InitDirsShown().last(), QStringLiteral("/mnt/mov"));
}

// The platform's dialog lists folders and regular files, never a FIFO,
// socket or device.
void ToolkitTest::dialogOffersRegularFilesOnly()
{
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("offered"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/子目录")));
    QFile regular(folder + QStringLiteral("/电影.avi"));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/管道.avi")).constData(), 0600) == 0);
    QVERIFY(BindSocket(folder + QStringLiteral("/s.sock")));

    const auto dialog = BuildOpenFileDialog(nullptr, folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(folder);
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->show();
    const auto folderLoaded = [&] {
        for (const QList<QVariant>& signal : loaded)
            if (QDir(signal.value(0).toString()) == QDir(folder))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(folderLoaded(), 20000);
    const QModelIndex root = model->index(folder);
    QStringList listed;
    for (int row = 0; row < model->rowCount(root); ++row)
        listed.append(model->fileName(model->index(row, 0, root)));
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("子目录"), QStringLiteral("电影.avi")}));
    dialog->reject();
}

QTEST_MAIN(ToolkitTest)
#include "tst_toolkit.moc"
