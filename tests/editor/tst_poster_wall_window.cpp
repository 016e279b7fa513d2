// The poster wall in the real window: 视图 → 海报墙 and back, remembered;
// the list's movies, order, search and choice on the wall; a tile chosen
// loads its movie by row id; pictures and placeholders from the catalog.
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/PosterWallPart.h"
#include "posterwall/PosterWall.h"
#include "tests/editor/EditorFixture.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Returns the first action in the View menu whose text starts with the given words, so text that
// follows them does not stop the match, or nullptr when no action matches.
QAction* ViewItem(const Form_Server& form, const QString& text)
{
    for (QAction* action : form.Menus().Menu(MainMenus::Name::View).actions())
        if (action->text().startsWith(text))
            return action;
    return nullptr;
}

} // namespace

// Each slot runs against a new folder and window that init builds, while the thumbnail cache set
// by initTestCase is shared by every slot.
class TstPosterWallWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void switchesAndRemembers();
    void showsTheListsMoviesInItsOrder();
    void tileChosenLoadsItsMovieByRowId();
    void severalChosenForTheBatch();
    void keyboardMovesAndLoads();
    void picturesAndPlaceholders();

private:
    // Goes through the form on every call rather than being stored, so it always reaches the wall
    // of the window that init made most recently.
    PosterView& Wall() { return m_window->form.PosterWalls().Wall().View(); }
    QStringList WallTitles();
    void ShowWall();

    // Its path becomes XDG_CACHE_HOME for the whole run, and QTemporaryDir deletes the directory
    // when the test object is destroyed.
    QTemporaryDir m_cache;
    std::unique_ptr<ProgramFolder> m_folder;
    // Declared after m_folder, so it is destroyed first and the window never outlives the folder
    // it has open.
    std::unique_ptr<EditorWindow> m_window;
};

// Runs once, before init builds any window, so every window in the run sees this cache path.
void TstPosterWallWindow::initTestCase()
{
    // The thumbnails go to a cache of the test's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

void TstPosterWallWindow::init()
{
    // The old window is dropped before m_folder is replaced, so it is never left open on a folder
    // that has already been deleted.
    m_window.reset();
    m_folder = std::make_unique<ProgramFolder>();
    // A real, readable 200x300 PNG saved in the folder, which movies 1 and 4 point at.
    QImage blue(200, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString picture = QDir(m_folder->Path()).filePath(QStringLiteral("蓝.png"));
    QVERIFY(blue.save(picture));
    std::vector<MovieRecord> movies;
    // Two movies titled alike, told apart by their actors.
    for (int number = 1; number <= 6; ++number) {
        // For numbers 1 to 6 the titles are 片1, 片2, 片3, 片2, 片5 and 片6, and the dates are
        // 2024-01-01 to 2024-01-06. The last digit of each date is the movie's number, and
        // picturesAndPlaceholders relies on that.
        MovieRecord movie = Movie(QStringLiteral("剧情"), number == 4 ? QStringLiteral("片2") : QStringLiteral("片%1").arg(number),
                                  QStringLiteral("2024-01-0%1").arg(number));
        movie.man = QStringLiteral("演员%1").arg(number);
        // Movies 1 and 4 get the saved picture, movie 3 gets a path in the folder that is never
        // written, and the rest get an empty path.
        movie.page = number == 1 || number == 4 ? picture
                     : number == 3              ? QDir(m_folder->Path()).filePath(QStringLiteral("不在.png"))
                                                : QString();
        movies.push_back(movie);
    }
    QVERIFY(m_folder->AddMovies(movies).ok());
    // The window is opened only after the movies are stored, so its first load lists all six.
    m_window = std::make_unique<EditorWindow>(m_folder->Path());
    QVERIFY(m_window->Open());
}

QStringList TstPosterWallWindow::WallTitles()
{
    QStringList titles;
    // Reads the wall's own model and model column instead of the grid's, so the titles show what
    // the wall is bound to. If there is no model, the list is empty.
    const QAbstractItemModel* model = Wall().model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        titles.append(model->index(row, Wall().modelColumn()).data().toString());
    return titles;
}

void TstPosterWallWindow::ShowWall()
{
    // Any failed check here returns only from this helper.
    QAction* wall = ViewItem(m_window->form, QStringLiteral("海报墙"));
    QVERIFY(wall);
    wall->trigger();
    QVERIFY(Wall().isVisible());
}

void TstPosterWallWindow::switchesAndRemembers()
{
    Form_Server& form = m_window->form;
    // The list is what the window shows first.
    QVERIFY(form.MSFlexGrid1().isVisible());
    ShowWall();
    QVERIFY(!form.MSFlexGrid1().isVisible());
    // The wall takes exactly the grid's place in the window.
    QCOMPARE(Wall().parentWidget()->geometry(), form.MSFlexGrid1().geometry());
    QVERIFY(ViewItem(form, QStringLiteral("海报墙"))->isChecked());
    // Set before the close so that the width saved at close time is the one checked below.
    form.PosterWalls().Wall().SizeSlider().setValue(200);

    // Remembered as the window closes, and brought back on the next start.
    form.close();
    // Opened with the same format, scope and names the window writes under, so it reads back what
    // the close stored.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Selvaro"), QStringLiteral("selvaro"));
    QCOMPARE(settings.value(QStringLiteral("window/posterWall")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("window/posterWidth")).toInt(), 200);
    // Switches back to the list first, so only Restore can bring the wall back, and that proves
    // the stored flag is what restores it.
    ViewItem(form, QStringLiteral("列表"))->trigger();
    QVERIFY(!form.PosterWalls().WallShown());
    form.PosterWalls().Restore();
    QVERIFY(form.PosterWalls().WallShown());
    QCOMPARE(Wall().TileWidth(), 200);
    QCOMPARE(form.PosterWalls().Wall().SizeSlider().value(), 200);

    ViewItem(form, QStringLiteral("列表"))->trigger();
    // Checked with isHidden because the form was closed above: isVisible would be false for any
    // child of a closed window, while isHidden looks only at the grid's own flag.
    QVERIFY(!form.MSFlexGrid1().isHidden());
    QVERIFY(!form.PosterWalls().WallShown());
}

void TstPosterWallWindow::showsTheListsMoviesInItsOrder()
{
    Form_Server& form = m_window->form;
    ShowWall();
    const auto listTitles = [&form] {
        QStringList titles;
        // Grid row 0 is skipped because data rows start at grid row 1, as the Row() == row + 1
        // check in tileChosenLoadsItsMovieByRowId shows.
        for (int row = 1; row < form.MSFlexGrid1().Rows(); ++row)
            titles.append(form.MSFlexGrid1().TextMatrix(row, 1).value());
        return titles;
    };
    QCOMPARE(WallTitles(), listTitles());
    QCOMPARE(WallTitles().size(), 6);

    // A search typed while the wall shows narrows both.
    form.Search().Field().setText(QStringLiteral("片2"));
    form.Search().WaitForSearch();
    QCOMPARE(WallTitles(), (QStringList{QStringLiteral("片2"), QStringLiteral("片2")}));
    QCOMPARE(WallTitles(), listTitles());
    form.Search().Clear();

    // A sort by title, reversed: the wall follows.
    form.Search().SortBy(1);
    form.Search().SortBy(1);
    QCOMPARE(WallTitles().first(), QStringLiteral("片6"));
    QCOMPARE(WallTitles(), listTitles());
}

void TstPosterWallWindow::tileChosenLoadsItsMovieByRowId()
{
    Form_Server& form = m_window->form;
    ShowWall();
    // The second of the two movies titled 片2 (actors 演员4).
    int row = -1;
    const GridModel& model = form.MSFlexGrid1().Model();
    // The row < 0 test keeps the first match past data index 1.
    for (int at = 0; at < model.DataRows(); ++at)
        if (model.Cell(at, 1) == QStringLiteral("片2") && row < 0 && at > 1)
            row = at;
    QVERIFY(row >= 0);
    // An index from the grid's model is used on the wall directly, so the wall has to view that
    // same model for visualRect to find the tile.
    const QModelIndex tile = model.index(row, 1);
    // Scrolls first so the tile's rectangle lies inside the viewport before its centre is clicked.
    Wall().scrollTo(tile);
    QTest::mouseClick(Wall().viewport(), Qt::LeftButton, {}, Wall().visualRect(tile).center());
    // The loaded movie is identified by the row id kept for the row, not by its title. The actor
    // box showing 演员4 confirms that the second of the two 片2 movies was loaded.
    QCOMPARE(form.State().CurrentRow, std::optional<qint64>(model.RowData(row)));
    QCOMPARE(form.Text2(2).Text(), QStringLiteral("演员4"));
    // The grid counts from 1 below its header row, so its current row follows the tile as data row
    // plus one.
    QCOMPARE(form.MSFlexGrid1().Row(), row + 1);
}

void TstPosterWallWindow::severalChosenForTheBatch()
{
    Form_Server& form = m_window->form;
    ShowWall();
    const GridModel& model = form.MSFlexGrid1().Model();
    // A plain click on data row 0, then Ctrl-clicks on rows 2 and 4, which add to the selection
    // instead of replacing it.
    QTest::mouseClick(Wall().viewport(), Qt::LeftButton, {}, Wall().visualRect(model.index(0, 1)).center());
    QTest::mouseClick(Wall().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Wall().visualRect(model.index(2, 1)).center());
    QTest::mouseClick(Wall().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Wall().visualRect(model.index(4, 1)).center());
    // The selection is read from the grid's selection model, so choices made on the wall must
    // reach the list.
    const QModelIndexList chosen = form.MSFlexGrid1().selectionModel()->selectedRows();
    QCOMPARE(chosen.size(), 3);
    QVERIFY(form.Label3().text().contains(QStringLiteral("3")));
}

void TstPosterWallWindow::keyboardMovesAndLoads()
{
    Form_Server& form = m_window->form;
    ShowWall();
    const GridModel& model = form.MSFlexGrid1().Model();
    QTest::mouseClick(Wall().viewport(), Qt::LeftButton, {}, Wall().visualRect(model.index(0, 1)).center());
    // Right moves from data row 0 to row 1, and the move alone loads that movie into the state and
    // the title box.
    QTest::keyClick(&Wall(), Qt::Key_Right);
    QCOMPARE(form.State().CurrentRow, std::optional<qint64>(model.RowData(1)));
    QCOMPARE(form.Text2(1).Text(), model.Cell(1, 1));
    // End jumps to the last data row and loads it as well.
    QTest::keyClick(&Wall(), Qt::Key_End);
    QCOMPARE(form.State().CurrentRow, std::optional<qint64>(model.RowData(model.DataRows() - 1)));
}

void TstPosterWallWindow::picturesAndPlaceholders()
{
    Form_Server& form = m_window->form;
    ShowWall();
    const GridModel& model = form.MSFlexGrid1().Model();
    for (int row = 0; row < model.DataRows(); ++row) {
        // Movies 1 and 4 have the picture, 3 one that is not there (each
        // told by its date).
        const QString date = model.Cell(row, 2);
        // The date's last digit is the movie's number: 1 and 4 have a readable picture, 3 has a
        // path to nothing, and the others have no path at all.
        const PosterView::TileState expected = date.endsWith(u'1') || date.endsWith(u'4')
                                                   ? PosterView::TileState::Shown
                                               : date.endsWith(u'3') ? PosterView::TileState::Unreadable
                                                                     : PosterView::TileState::NoPicture;
        // QTRY_COMPARE retries until the state matches or its timeout passes, so tiles whose
        // pictures are still loading get time to settle.
        QTRY_COMPARE(Wall().StateOf(row), expected);
    }
}

QTEST_MAIN(TstPosterWallWindow)
#include "tst_poster_wall_window.moc"
