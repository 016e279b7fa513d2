// The check as the operator meets it: 工具 → 检查目录… on the real window,
// with one share of the catalog not mounted. Its movies are unreachable,
// none missing; the editor stays usable; a double-click shows the movie.
#include "check/window/CheckWindow.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// One movie of type 剧情 whose only file is \\nas\<share>\<title>.avi, so the title also names the
// file. The second field holds that path, the one the tests later replace through ul.
MovieRecord On(const QString& share, const QString& title, const QString& date = QStringLiteral("2024-01-01"))
{
    return MovieRecord{QStringLiteral("剧情"), QStringLiteral(R"(\\nas\%1\%2.avi)").arg(share, title), title,
                       QString(), QString(), date, QString()};
}

} // namespace

class CheckEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void unmountedShareUnreachableAndDoubleClickSelects();
    void doubleClickReachesTheMovieWhateverTheListShows_data();
    void doubleClickReachesTheMovieWhateverTheListShows();
};

void CheckEditorTest::unmountedShareUnreachableAndDoubleClickSelects()
{
    // The program folder holds the catalog, the settings and a fake mount table. Only //nas/movies
    // is mounted, on a real folder, so the paths on offline cannot be reached.
    ProgramFolder folder;
    QVERIFY(folder.IsValid());
    QVERIFY(QDir(folder.Path()).mkpath("movies"));
    QVERIFY(folder.WriteFile("movies/甲.avi", "movie"));
    // One line for //nas/movies, in the mount table's format, pointing at the real folder.
    QVERIFY(folder.WriteFile("mounts", "//nas/movies " + QFile::encodeName(folder.Path() + "/movies") + " cifs rw 0 0\n"));
    // Two movies titled 甲 of one date: the second's file is gone.
    MovieRecord second = On("movies", "甲");
    // No file 甲2.avi is ever written, so this path is the one Missing finding.
    second.ul = QStringLiteral(R"(\\nas\movies\甲2.avi)");
    // Catalog order: 甲, 乙, 丙, then the second 甲, the fourth record.
    QVERIFY(folder.AddMovies({On("movies", "甲"), On("offline", "乙"), On("offline", "丙"), second}));
    // The backslashes are doubled for C++: the movie folder is \\nas\movies, and there is no
    // picture folder.
    QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nmovesnetpath=\\\\nas\\movies\r\nimagenetpath=\r\n")));

    EditorWindow editor(folder.Path());
    // Must be set before Open, so the check resolves paths through this table.
    editor.form.SetMountTable(folder.Path() + "/mounts");
    QVERIFY(editor.Open());

    QAction* item = MenuItem(editor.form, MainMenus::Name::Tools, QStringLiteral("检查目录"));
    QVERIFY(item);
    item->trigger();
    CheckWindow* check = editor.form.CatalogCheckWindow();
    QVERIFY(check);
    QVERIFY(check->isWindow());
    QVERIFY(!check->isModal());
    // The check runs off the main thread; this waits up to 30 s for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);

    QMultiMap<int, QString> byKind;
    for (int row = 0; row < check->Findings().rowCount(); ++row)
        byKind.insert(int(check->Findings().At(row).kind), check->Findings().At(row).path);
    // 乙 and 丙 lie on the unmounted share. Both 甲 records share title and date, so each carries
    // SameTitleAndDate.
    QCOMPARE(byKind.values(int(FindingKind::Unreachable)).size(), 2);
    QCOMPARE(byKind.values(int(FindingKind::Missing)), QStringList{R"(\\nas\movies\甲2.avi)"});
    QCOMPARE(byKind.values(int(FindingKind::SameTitleAndDate)).size(), 2);

    // The editor stays usable with the check's window open.
    QVERIFY(editor.form.isEnabled());
    // The check window is not modal, so a click in the main list still loads 乙 into the title box.
    QVERIFY(ClickMovie(editor.form, QStringLiteral("乙")));
    QCOMPARE(editor.form.Text2(1).Text(), QStringLiteral("乙"));

    // A double-click on the missing file selects the second 甲 in the list.
    check->KindFilter().setCurrentIndex(check->KindFilter().findData(int(FindingKind::Missing)));
    QCOMPARE(check->Table().model()->rowCount(), 1);
    const QModelIndex cell = check->Table().model()->index(0, 2);
    const QPoint centre = check->Table().visualRect(cell).center();
    QTest::mouseClick(check->Table().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(check->Table().viewport(), Qt::LeftButton, {}, centre);

    const FlexGrid& grid = editor.form.MSFlexGrid1();
    QVERIFY(grid.Row() >= 1);
    QCOMPARE(GridRow(grid, grid.Row()), (QStringList{"剧情", "甲", "2024-01-01"}));
    // Row 0 of the grid is its header, so the search starts at row 1.
    int firstJia = -1;
    for (int row = 1; row < grid.Rows() && firstJia < 0; ++row) {
        if (GridRow(grid, row).value(1) == QStringLiteral("甲"))
            firstJia = row;
    }
    // The selection must lie below the first 甲, which proves the double-click found the record and
    // not the first row with that title.
    QVERIFY(grid.Row() > firstJia);
    // Its own row is loaded, not the first 甲's.
    QCOMPARE(editor.form.Text2(1).Text(), QStringLiteral("甲"));
    QCOMPARE(editor.form.Text2(0).Text(), QStringLiteral(R"(\\nas\movies\甲2.avi)"));
    QCOMPARE(editor.form.State().CurrentRow, std::optional<qint64>(4));
    // Nothing was shown as a message during the whole run.
    QVERIFY(editor.kit.messages->History().isEmpty());
}

// Each row sets a search text and a number of title-header clicks before the check, then gives the
// search text expected after the double-click.
void CheckEditorTest::doubleClickReachesTheMovieWhateverTheListShows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("titleHeaderClicks");
    QTest::addColumn<QString>("searchAfter");

    // The second 甲 (its file is missing) is what the finding names.
    QTest::newRow("search hides it: cleared") << QStringLiteral("yi") << 0 << QString();
    // A search that hides the second 甲 is cleared so the movie can be shown; one that already
    // shows it is kept.
    QTest::newRow("search of another word hides it: cleared") << QStringLiteral("乙 2024") << 0 << QString();
    QTest::newRow("search shows it: kept") << QStringLiteral("jia") << 0 << QStringLiteral("jia");
    QTest::newRow("list sorted by title, descending") << QString() << 2 << QString();
    QTest::newRow("sorted and hidden") << QStringLiteral("丙") << 2 << QString();
}

void CheckEditorTest::doubleClickReachesTheMovieWhateverTheListShows()
{
    QFETCH(QString, typed);
    QFETCH(int, titleHeaderClicks);
    QFETCH(QString, searchAfter);

    ProgramFolder folder;
    QVERIFY(QDir(folder.Path()).mkpath("movies"));
    QVERIFY(folder.WriteFile("movies/甲.avi", "movie"));
    QVERIFY(folder.WriteFile("movies/乙.avi", "movie"));
    QVERIFY(folder.WriteFile("movies/丙.avi", "movie"));
    QVERIFY(folder.WriteFile("mounts", "//nas/movies " + QFile::encodeName(folder.Path() + "/movies") + " cifs rw 0 0\n"));
    MovieRecord second = On("movies", "甲");
    second.ul = QStringLiteral(R"(\\nas\movies\甲2.avi)");
    QVERIFY(folder.AddMovies({On("movies", "甲"), On("movies", "乙"), On("movies", "丙"), second}));

    EditorWindow editor(folder.Path());
    editor.form.SetMountTable(folder.Path() + "/mounts");
    QVERIFY(editor.Open());
    FlexGrid& grid = editor.form.MSFlexGrid1();
    // Column 1 is the title; two sorts on it give the descending order the row names.
    for (int click = 0; click < titleHeaderClicks; ++click)
        editor.form.Search().SortBy(1);
    editor.form.Search().Field().setText(typed);

    // Opens the check window directly, without the menu.
    editor.form.OpenCheckWindow();
    CheckWindow* check = editor.form.CatalogCheckWindow();
    QVERIFY(check);
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
    check->KindFilter().setCurrentIndex(check->KindFilter().findData(int(FindingKind::Missing)));
    QCOMPARE(check->Table().model()->rowCount(), 1);
    const QPoint centre = check->Table().visualRect(check->Table().model()->index(0, 2)).center();
    QTest::mouseClick(check->Table().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(check->Table().viewport(), Qt::LeftButton, {}, centre);

    // Checks that the search was cleared or kept as the row expects.
    QCOMPARE(editor.form.Search().Field().text(), searchAfter);
    QVERIFY(grid.Row() >= 1);
    // The fourth movie of the catalog, wherever the list shows it.
    QCOMPARE(grid.Model().SourceRow(grid.Row() - 1), 3);
    QCOMPARE(editor.form.Text2(1).Text(), QStringLiteral("甲"));
    QCOMPARE(editor.form.Text2(0).Text(), QStringLiteral(R"(\\nas\movies\甲2.avi)"));
    // Selecting the movie must not leave the editor in add mode.
    QVERIFY(!editor.form.State().AddMode);
    QVERIFY(editor.kit.messages->History().isEmpty());
}

QTEST_MAIN(CheckEditorTest)
#include "tst_check_editor.moc"
