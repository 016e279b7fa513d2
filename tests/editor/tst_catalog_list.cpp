// Start-up, refresh and selection on the real window: the grid, the status
// line, the path boxes, the type list, the date, and what a click loads.
#include "tests/reliability/CatalogLocker.h"
#include "tests/editor/EditorFixture.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/support/TestTime.h"
#include "editor/EntryTexts.h"
#include "editor/serverset.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Three movies of two types, in table order; 动作 (dòngzuò) sorts before
// 科幻 (kēhuàn), and within a type the table's order holds.
std::vector<MovieRecord> threeMovies()
{
    return {Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21")),
            Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14")),
            Movie(QStringLiteral("科幻"), QStringLiteral("时间借贷所"), QStringLiteral("2024-01-08"))};
}

const QList<QStringList> ThreeMovieRows = {
    {QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14")},
    {QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21")},
    {QStringLiteral("科幻"), QStringLiteral("时间借贷所"), QStringLiteral("2024-01-08")},
};

const QStringList TypedEntry = {QStringLiteral("\\\\srv\\mov\\a.avi;\\\\srv\\mov\\b.avi"), QStringLiteral("正在输入的片名"),
                                QStringLiteral("某演员"), QStringLiteral("\\\\srv\\pic\\a.jpg"),
                                QStringLiteral("1999-12-31"), QStringLiteral("第一行\r\n第二行")};

QStringList headerTexts()
{
    return QString::fromUtf8(CatalogHeader).split(QLatin1Char('|'));
}

QStringList typeList(const ComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.ListCount(); ++i)
        items.append(combo.itemText(i));
    return items;
}

bool dropCatalogTable(const QString& catalogPath)
{
    return test::RawCatalog(catalogPath).tryExec(QStringLiteral("DROP TABLE mov")) == 0;
}

// The one message box that reports a failure: "错误号：n\n描述：text".
void verifyFailureShown(const ScriptedMessageBox& messages)
{
    QCOMPARE(messages.History().size(), 1);
    const ScriptedMessageBox::Shown shown = messages.History().first();
    QCOMPARE(shown.style, MsgStyleOk);
    static const QRegularExpression form(QStringLiteral("^错误号：(-?\\d+)\n描述：(.+)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(shown.text);
    QVERIFY2(match.hasMatch(), qPrintable(shown.text));
    QVERIFY2(match.captured(1).toInt() != 0, qPrintable(shown.text));
    QVERIFY(!match.captured(2).trimmed().isEmpty());
}

} // namespace

class CatalogListTest : public QObject
{
    Q_OBJECT

private slots:
    void threeMoviesTwoTypes();
    void refreshKeepsRowsAndEntry();
    void clickLoadsMovie_data();
    void clickLoadsMovie();
    void clickOnRemovedMovie();
    void failedLoadKeepsEditor();
    void pathBoxes_data();
    void pathBoxes();
    void emptyCatalog();
    void nameIndexAddedWhileTheWindowAnswers();
    void catalogFailure_data();
    void catalogFailure();
};

void CatalogListTest::threeMoviesTwoTypes()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    const FlexGrid& grid = form.MSFlexGrid1();

    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(GridRow(grid, 0), headerTexts());
    QCOMPARE(GridRows(grid), ThreeMovieRows);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[3]部电影；共[2]类"));
    QCOMPARE(typeList(form.Combo1()), (QStringList{QStringLiteral("动作"), QStringLiteral("科幻")}));
    QCOMPARE(form.Combo1().ListIndex(), 0);
    QCOMPARE(form.Combo1().Text(), QStringLiteral("动作"));
    QCOMPARE(form.Text2(4).Text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(form.State().AddMode);
    QVERIFY(form.State().CurrentName.isEmpty());
    QCOMPARE(grid.Row(), -1); // no row is chosen until the operator chooses one
    QVERIFY(window.kit.messages->History().isEmpty());

    // The header's spaces set the widths: the title column is the widest and
    // holds a title whole.
    QVERIFY(grid.columnWidth(1) > grid.columnWidth(2));
    QVERIFY(grid.columnWidth(2) > grid.columnWidth(0));
    QVERIFY(grid.fontMetrics().horizontalAdvance(QStringLiteral("第七颗月亮")) < grid.columnWidth(1));
    QVERIFY(grid.fontMetrics().horizontalAdvance(QStringLiteral("2023-07-21")) < grid.columnWidth(2));
}

// "刷新" lists the catalog anew: the old rows go, the entry boxes keep what
// the operator typed, and the editor is back in add mode.
void CatalogListTest::refreshKeepsRowsAndEntry()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;

    QVERIFY(ClickCell(form.MSFlexGrid1(), 2, 1));
    QVERIFY(!form.State().AddMode);
    SetEntryTexts(form, TypedEntry);
    form.Combo1().SetText(QStringLiteral("新类型"));
    form.Text1(1).setText(QStringLiteral("改过的路径"));

    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);

    QCOMPARE(GridRows(form.MSFlexGrid1()), ThreeMovieRows);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[3]部电影；共[2]类"));
    QCOMPARE(typeList(form.Combo1()), (QStringList{QStringLiteral("动作"), QStringLiteral("科幻")}));
    QCOMPARE(form.Combo1().Text(), QStringLiteral("动作"));
    QStringList expected = TypedEntry;
    expected[4] = serverset::TodayText();
    QCOMPARE(EntryTexts(form), expected);
    QCOMPARE(form.Text1(1).Text(), QString()); // no settings file: the box shows what the file holds
    QVERIFY(form.State().AddMode);
    QVERIFY(window.kit.messages->History().isEmpty());

    // A movie added meanwhile shows up in its type's place.
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("码头风云"), QStringLiteral("2023-08-09"))}));
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QList<QStringList> four = ThreeMovieRows;
    four.insert(1, {QStringLiteral("动作"), QStringLiteral("码头风云"), QStringLiteral("2023-08-09")});
    QCOMPARE(GridRows(form.MSFlexGrid1()), four);
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[4]部电影；共[2]类"));
}

void CatalogListTest::clickLoadsMovie_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("movie"); // index into threeMovies()
    const int movieOfRow[] = {0, 1, 0, 2};
    for (int row = 1; row <= 3; ++row)
        for (int col = 0; col <= 2; ++col)
            QTest::addRow("row %d col %d", row, col) << row << col << movieOfRow[row];
}

// A click on any cell of a row loads that row's movie into the seven boxes
// and enters update mode; another column of the same row loads it again.
void CatalogListTest::clickLoadsMovie()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, movie);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    const MovieRecord expected = threeMovies()[static_cast<std::size_t>(movie)];

    QVERIFY(ClickCell(form.MSFlexGrid1(), row, col));

    QCOMPARE(form.Combo1().Text(), expected.type);
    QCOMPARE(EntryTexts(form),
             (QStringList{expected.ul, expected.name, expected.man, expected.page, expected.date, expected.note}));
    QVERIFY(!form.State().AddMode);
    QCOMPARE(form.State().CurrentName, expected.name);

    form.Text2(2).SetText(QStringLiteral("改了演员"));
    QVERIFY(ClickCell(form.MSFlexGrid1(), row, (col + 1) % 3));
    QCOMPARE(form.Text2(2).Text(), expected.man);
    QVERIFY(window.kit.messages->History().isEmpty());
}

// A row whose movie has left the catalog since the refresh loads nothing: the
// boxes keep their texts, and the editor still aims at that title.
void CatalogListTest::clickOnRemovedMovie()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    SetEntryTexts(form, TypedEntry);
    QVERIFY(RemoveBehindTheWindow(folder, QStringLiteral("长街追风")));

    QVERIFY(ClickCell(form.MSFlexGrid1(), 1, 1));

    QCOMPARE(EntryTexts(form), TypedEntry);
    QVERIFY(!form.State().AddMode);
    QCOMPARE(form.State().CurrentName, QStringLiteral("长街追风"));
    QVERIFY(window.kit.messages->History().isEmpty());
}

// When the catalog fails while a movie is being loaded, the operator is told,
// and the editor keeps aiming at the movie the boxes show: a save can never
// overwrite one movie with another's texts.
void CatalogListTest::failedLoadKeepsEditor()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickCell(form.MSFlexGrid1(), 1, 1));
    const QStringList shown = EntryTexts(form);

    QVERIFY(dropCatalogTable(folder.CatalogPath()));
    QVERIFY(ClickCell(form.MSFlexGrid1(), 3, 1));

    verifyFailureShown(*window.kit.messages);
    QVERIFY(form.isVisible());
    QCOMPARE(EntryTexts(form), shown);
    QCOMPARE(form.State().CurrentName, QStringLiteral("长街追风"));
    QVERIFY(!form.State().AddMode);
}

void CatalogListTest::pathBoxes_data()
{
    QTest::addColumn<QString>("settingsFile"); // written in code page 936; empty: no file
    QTest::addColumn<QString>("pictureFolder");
    QTest::addColumn<QString>("movieFolder");

    QTest::newRow("chinese share names, spaces trimmed")
        << QStringLiteral("[设置]\r\nimagenetpath=  \\\\影音服务器\\图片  \r\nmovesnetpath=\\\\影音服务器\\电影\r\n")
        << QStringLiteral("\\\\影音服务器\\图片") << QStringLiteral("\\\\影音服务器\\电影");
    QTest::newRow("other sections and keys around")
        << QStringLiteral("[播放]\r\nimagenetpath=不是这个\r\n[设置]\r\nport=8000\r\nmovesnetpath=/srv/电影\r\n"
                          "imagenetpath=/srv/图片\r\n[其他]\r\nmovesnetpath=也不是这个\r\n")
        << QStringLiteral("/srv/图片") << QStringLiteral("/srv/电影");
    QTest::newRow("movie folder missing")
        << QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\n") << QStringLiteral("\\\\srv\\pic") << QString();
    QTest::newRow("no settings file") << QString() << QString() << QString();
}

void CatalogListTest::pathBoxes()
{
    QFETCH(QString, settingsFile);
    QFETCH(QString, pictureFolder);
    QFETCH(QString, movieFolder);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies(threeMovies()));
    if (!settingsFile.isEmpty())
        QVERIFY(folder.WriteSettingsFile(settingsFile));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());

    QCOMPARE(window.form.Text1(1).Text(), pictureFolder);
    QCOMPARE(window.form.Text1(2).Text(), movieFolder);
    QCOMPARE(window.form.State().SettingsPath, folder.SettingsPath());
    QVERIFY(window.kit.messages->History().isEmpty());
}

// A catalog without movies: the header alone, zero counts, an empty type box
// ready for typing, and a window that works on.
// A catalog without the name index gets it at the window's first opening.
// On a large catalog that takes seconds; here another program's write holds
// it up instead. Meanwhile the window keeps answering and says what it does.
void CatalogListTest::nameIndexAddedWhileTheWindowAnswers()
{
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2003-01-05"))}));
    {
        test::RawCatalog raw(folder.CatalogPath());
        raw.exec(QStringLiteral("DROP INDEX mov_name"));
    }
    testing::CatalogLocker locker(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(locker.start(folder.CatalogPath(), QStringLiteral("writer")), qPrintable(locker.errors()));

    EditorWindow window(folder.Path());
    window.form.SetCatalogBusyTimeout(std::chrono::milliseconds(test::Stretched(10000)));
    int ticks = 0;
    QStringList said;
    QTimer ticking;
    ticking.setInterval(10);
    connect(&ticking, &QTimer::timeout, &window.form, [&] {
        ++ticks;
        if (said.isEmpty() || said.constLast() != window.form.Label3().text())
            said.append(window.form.Label3().text());
    });
    ticking.start();
    bool released = false;
    QTimer::singleShot(test::Stretched(500), &window.form, [&] { released = locker.release(); });
    QVERIFY(window.Open());

    QVERIFY(released);
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY2(said.contains(QStringLiteral("正在打开目录（第一次打开时为片名建立索引）……")), qPrintable(said.join(u'|')));
    QCOMPARE(window.form.MSFlexGrid1().Rows(), 2);
    test::RawCatalog raw(folder.CatalogPath());
    QCOMPARE(raw.single(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'mov_name'")),
             QStringLiteral("1"));
}

void CatalogListTest::emptyCatalog()
{
    ProgramFolder folder;
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    const FlexGrid& grid = form.MSFlexGrid1();

    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(GridRow(grid, 0), headerTexts());
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[0]部电影；共[0]类"));
    QCOMPARE(form.Combo1().ListCount(), 0);
    QCOMPARE(form.Combo1().Text(), QString());
    QVERIFY(form.Combo1().isEditable());
    QCOMPARE(form.Text2(4).Text(), serverset::TodayText());
    QVERIFY(form.State().AddMode);
    QVERIFY(window.kit.messages->History().isEmpty());

    // The type box takes a new type, and a refresh after the first movie
    // arrives lists it.
    TypeText(form.Combo1().lineEdit(), QStringLiteral("纪录片"));
    QCOMPARE(form.Combo1().Text(), QStringLiteral("纪录片"));
    QVERIFY(folder.AddMovies({Movie(QStringLiteral("纪录片"), QStringLiteral("大河"), QStringLiteral("2024-02-02"))}));
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QCOMPARE(GridRows(grid), (QList<QStringList>{{QStringLiteral("纪录片"), QStringLiteral("大河"), QStringLiteral("2024-02-02")}}));
    QCOMPARE(form.Label3().text(), QStringLiteral("一共有[1]部电影；共[1]类"));
    QVERIFY(window.kit.messages->History().isEmpty());
}

void CatalogListTest::catalogFailure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("file is no database") << QStringLiteral("garbage");
    QTest::newRow("folder in the file's place") << QStringLiteral("folder");
    QTest::newRow("database without the table") << QStringLiteral("no table");
}

// A catalog that cannot be opened: at start-up the window opens anyway and
// shows the error; later, "刷新" shows it and leaves every box as it was;
// once the catalog is sound again, "刷新" lists it.
void CatalogListTest::catalogFailure()
{
    QFETCH(QString, fault);
    ProgramFolder folder;
    const auto breakCatalog = [&] {
        QFile::remove(folder.CatalogPath());
        if (fault == QLatin1String("garbage"))
            return folder.WriteFile(QString::fromUtf8(CatalogFileName), QByteArray(4096, 'x'));
        if (fault == QLatin1String("folder"))
            return QDir(folder.Path()).mkdir(QString::fromUtf8(CatalogFileName));
        return folder.AddMovies({}).ok() && dropCatalogTable(folder.CatalogPath());
    };
    const auto mendCatalog = [&] {
        QDir(folder.CatalogPath()).removeRecursively();
        QFile::remove(folder.CatalogPath());
        return folder.AddMovies(threeMovies()).ok();
    };

    // At start-up.
    QVERIFY(breakCatalog());
    const QByteArray brokenBytes = [&] {
        QFile file(folder.CatalogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        EditorWindow window(folder.Path());
        QVERIFY(window.Open());
        verifyFailureShown(*window.kit.messages);
        QVERIFY(window.form.isVisible());
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 1);
    }
    if (fault == QLatin1String("garbage")) {
        QFile file(folder.CatalogPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), brokenBytes); // a refused file is left as it was
    }

    // After a good start, on "刷新".
    QVERIFY(mendCatalog());
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    QVERIFY(ClickCell(form.MSFlexGrid1(), 2, 0));
    SetEntryTexts(form, TypedEntry);
    form.Combo1().SetText(QStringLiteral("正在输入的类型"));
    form.Text1(2).setText(QStringLiteral("\\\\srv\\新电影"));

    QVERIFY(breakCatalog());
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);

    verifyFailureShown(*window.kit.messages);
    QVERIFY(form.isVisible());
    QCOMPARE(EntryTexts(form), TypedEntry);
    QCOMPARE(form.Combo1().Text(), QStringLiteral("正在输入的类型"));
    QCOMPARE(form.Text1(2).Text(), QStringLiteral("\\\\srv\\新电影"));
    QCOMPARE(GridRows(form.MSFlexGrid1()), ThreeMovieRows);
    QVERIFY(!form.State().AddMode);

    window.kit.messages->ClearHistory();
    QVERIFY(mendCatalog());
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QVERIFY(window.kit.messages->History().isEmpty());
    QCOMPARE(GridRows(form.MSFlexGrid1()), ThreeMovieRows);
    QVERIFY(form.State().AddMode);
}

QTEST_MAIN(CatalogListTest)
#include "tst_catalog_list.moc"
