/*
 * Tests the poster wall widget against a temporary folder of pictures and a seven-row grid model
 * that init builds fresh for each test. MakeWall gives the wall two functions. One maps a row id
 * to a picture path, or to a reason for the "unmounted" entry. The other reads thumbnails through
 * a ThumbnailCache under the folder, but first blocks on SilentShare for any path under share/.
 * cleanup opens the share and waits for the loader to go idle before the wall and model are
 * dropped. ColourAt samples the drawn viewport to check what a tile really shows.
 */
#include "posterwall/PosterWall.h"
#include "thumbnails/PngTexts.h"
#include "thumbnails/PngWriter.h"
#include "thumbnails/ThumbnailCache.h"
#include "toolkit/GridModel.h"

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <utime.h>

using namespace selvaro;

namespace {

// Reads under a folder wait until opened: a share that stopped answering.
struct SilentShare
{
    // Path prefix; only reads whose path starts with it block.
    QString folder;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Number of reads blocked right now; the silent-share test expects at least one while the
    // share is closed.
    int waiting = 0;

    void WaitIfUnder(const QString& path)
    {
        if (!path.startsWith(folder))
            return;
        std::unique_lock lock(mutex);
        ++waiting;
        // The predicate makes a read that starts after Open pass straight through, and it ignores
        // spurious wakeups.
        opened.wait(lock, [this] { return open; });
        --waiting;
    }
    void Open()
    {
        {
            // The flag is set under the lock so a reader between checking it and sleeping cannot
            // miss the notify.
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// Writes a 200×300 PNG in one colour, then sets its access and modification times to `modified`,
// so the cache's recorded MTime is known in advance (1700000000 in the cache test).
void WritePicture(const QString& path, QColor colour, time_t modified)
{
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "png"));
    const utimbuf times{modified, modified};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

struct Movie
{
    qint64 rowId;
    QString title;
    QString picture; // a file name in the fixture's folder; empty: none
};

} // namespace

class TstPosterWall : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tilesShowPictureOrPlaceholder_data();
    void tilesShowPictureOrPlaceholder();
    void silentShareRetriedWithoutFreezing();
    void cacheWrittenInSharedFormAndUsedAgain();
    void changedPictureRedrawn();
    void orderSearchAndSelectionShared();
    void keyboardMovesThroughGrid();
    void tileSizeBySliderAndCtrlWheel();
    void memoryKeptWithinBudget();

private:
    std::unique_ptr<PosterWall> MakeWall();
    QColor ColourAt(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<SilentShare> m_share;
    std::unique_ptr<GridModel> m_model;
    std::unique_ptr<PosterWall> m_wall;
    QHash<qint64, QString> m_pictures;
};

// A movie's position here is its model row, so row 4 is the silent share and row 6 is the
// unmounted one. The titles are what the accessibility check looks for.
const std::vector<Movie> Movies = {
    {11, QStringLiteral("蓝色海报"), QStringLiteral("blue.png")},
    {12, QStringLiteral("没有图片"), QString()},
    {13, QStringLiteral("图片不见了"), QStringLiteral("missing.png")},
    {14, QStringLiteral("图片坏了"), QStringLiteral("broken.png")},
    {15, QStringLiteral("共享无声"), QStringLiteral("share/silent.png")},
    {16, QStringLiteral("红色海报"), QStringLiteral("red.png")},
    {17, QStringLiteral("共享未挂载"), QStringLiteral("unmounted")},
};

void TstPosterWall::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    WritePicture(m_dir->filePath(QStringLiteral("blue.png")), Qt::blue, 1700000000);
    WritePicture(m_dir->filePath(QStringLiteral("red.png")), Qt::red, 1700000000);
    WritePicture(m_dir->filePath(QStringLiteral("share/silent.png")), Qt::green, 1700000000);
    QFile broken(m_dir->filePath(QStringLiteral("broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();

    m_share = std::make_shared<SilentShare>();
    // The trailing slash keeps the prefix match to files inside share/.
    m_share->folder = m_dir->filePath(QStringLiteral("share/"));
    // Three columns: type, title and date. The wall shows column 1.
    m_model = std::make_unique<GridModel>(3);
    m_model->SetHeader({QStringLiteral("类型"), QStringLiteral("片名"), QStringLiteral("日期")});
    std::vector<QString> cells;
    std::vector<qint64> rowIds;
    m_pictures.clear();
    for (const Movie& movie : Movies) {
        cells.insert(cells.end(), {QStringLiteral("剧情"), movie.title, QStringLiteral("2024-01-01")});
        rowIds.push_back(movie.rowId);
        // An empty path (no picture) and the "unmounted" marker are stored as they are; every
        // other name becomes a path in the temporary folder.
        m_pictures.insert(movie.rowId, movie.picture.isEmpty() || movie.picture == QLatin1String("unmounted")
                                           ? movie.picture
                                           : m_dir->filePath(movie.picture));
    }
    m_model->AppendRows(std::move(cells), std::move(rowIds));
}

void TstPosterWall::cleanup()
{
    // Blocked reads must be let go first, or Busy would never fall to zero.
    if (m_share)
        m_share->Open();
    // Reads still running end before their folder goes.
    if (m_wall)
        QTRY_COMPARE(m_wall->View().Loader().Busy(), 0);
    // The wall goes before the model it was given.
    m_wall.reset();
    m_model.reset();
}

std::unique_ptr<PosterWall> TstPosterWall::MakeWall()
{
    const QString root = m_dir->filePath(QStringLiteral("cache/thumbnails"));
    auto wall = std::make_unique<PosterWall>(
        [pictures = m_pictures](qint64 rowId) {
            const QString path = pictures.value(rowId);
            return path == QLatin1String("unmounted") ? PosterView::Picture{{}, QStringLiteral("共享未挂载：\\\\srv\\pic")}
                                                      : PosterView::Picture{path, {}};
        },
        [share = m_share, cache = ThumbnailCache(root)](const QString& path, ThumbnailSize size) {
            share->WaitIfUnder(path);
            return cache.Thumbnail(path, size);
        });
    wall->View().setModel(m_model.get());
    wall->View().setModelColumn(1);
    wall->resize(900, 700);
    wall->show();
    return wall;
}

// The colour near the top of a tile's picture box (above a placeholder's
// texts), as drawn.
QColor TstPosterWall::ColourAt(int row)
{
    PosterView& view = m_wall->View();
    const QRect tile = view.visualRect(m_model->index(row, 1));
    const QImage drawn = view.viewport()->grab().toImage();
    return drawn.pixelColor(tile.center().x(), tile.top() + 6 + 4);
}

void TstPosterWall::tilesShowPictureOrPlaceholder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");
    QTest::newRow("picture") << 0 << int(PosterView::TileState::Shown) << QString();
    QTest::newRow("no picture") << 1 << int(PosterView::TileState::NoPicture) << QString();
    QTest::newRow("missing picture") << 2 << int(PosterView::TileState::Unreadable) << QStringLiteral("错误 2：");
    QTest::newRow("unreadable picture") << 3 << int(PosterView::TileState::Unreadable)
                                        << QStringLiteral("错误 %1：").arg(ThumbnailError::InvalidPicture);
    QTest::newRow("share not mounted") << 6 << int(PosterView::TileState::Unreachable)
                                       << QStringLiteral("共享未挂载");
}

void TstPosterWall::tilesShowPictureOrPlaceholder()
{
    QFETCH(int, row);
    QFETCH(int, state);
    QFETCH(QString, reason);
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    // Loading is asynchronous, so the state is polled until it matches.
    QTRY_COMPARE(int(view.StateOf(row)), state);
    QVERIFY2(view.ReasonOf(row).startsWith(reason), qPrintable(view.ReasonOf(row)));
    // Any tile without a picture is drawn in the palette's AlternateBase colour.
    const QColor placeholder = view.palette().color(QPalette::AlternateBase);
    if (state == int(PosterView::TileState::Shown))
        QCOMPARE(ColourAt(row), QColor(Qt::blue));
    else
        QCOMPARE(ColourAt(row), placeholder);

    // A screen reader names the tile by its movie's title.
    QAccessibleInterface* wall = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(wall);
    bool named = false;
    // The check passes if any accessible child carries the title as its name.
    for (int child = 0; child < wall->childCount(); ++child)
        named = named || wall->child(child)->text(QAccessible::Name) == Movies[std::size_t(row)].title;
    QVERIFY(named);
}

void TstPosterWall::silentShareRetriedWithoutFreezing()
{
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    // A 200 ms limit turns the blocked share read into the Silent state; a retry follows every 300
    // ms.
    view.Loader().SetTimeLimit(std::chrono::milliseconds(200));
    view.SetRetryAfter(300);
    const int silent = 4;
    QTRY_COMPARE(view.StateOf(silent), PosterView::TileState::Silent);
    QVERIFY(view.ReasonOf(silent).contains(QStringLiteral("没有应答")));
    QCOMPARE(ColourAt(silent), view.palette().color(QPalette::AlternateBase));
    // The other pictures came meanwhile, past the read that waits.
    QTRY_COMPARE(view.StateOf(5), PosterView::TileState::Shown);

    // While the share says nothing, the window answers at once.
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running for 600 ms; a blocked GUI thread would push the elapsed
    // time past 1500 ms.
    QTest::qWait(600);
    QVERIFY(clock.elapsed() < 1500);
    QVERIFY(m_share->waiting >= 1);

    // Once the share opens, the waiting reads finish and a retry brings the green picture in.
    m_share->Open();
    QTRY_COMPARE(view.StateOf(silent), PosterView::TileState::Shown);
    QCOMPARE(ColourAt(silent), QColor(Qt::green));
}

void TstPosterWall::cacheWrittenInSharedFormAndUsedAgain()
{
    m_wall = MakeWall();
    QTRY_COMPARE(m_wall->View().StateOf(0), PosterView::TileState::Shown);
    const QString picture = m_dir->filePath(QStringLiteral("blue.png"));
    const ThumbnailCache cache(m_dir->filePath(QStringLiteral("cache/thumbnails")));
    const QString cached = cache.CachedFile(picture, ThumbnailSize::Large);
    QFile file(cached);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(cached));
    const auto texts = PngTexts(file.readAll());
    file.close();
    QCOMPARE(texts.at("Thumb::URI"), "file://" + QFile::encodeName(picture));
    QCOMPARE(texts.at("Thumb::MTime"), QByteArray("1700000000"));

    // A second wall draws what the cache holds (painted yellow here), not
    // the picture read again.
    m_wall.reset();
    QImage yellow(170, 256, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    const QByteArray png = EncodePng(yellow, {{"Thumb::URI", texts.at("Thumb::URI")}, {"Thumb::MTime", "1700000000"}});
    QVERIFY(!png.isEmpty());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(png);
    file.close();

    m_wall = MakeWall();
    QTRY_COMPARE(m_wall->View().StateOf(0), PosterView::TileState::Shown);
    QCOMPARE(ColourAt(0), QColor(Qt::yellow));
}

void TstPosterWall::changedPictureRedrawn()
{
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    // The wall looks for changed pictures every 100 ms.
    view.SetCheckAfter(100);
    QTRY_COMPARE(view.StateOf(0), PosterView::TileState::Shown);
    QCOMPARE(ColourAt(0), QColor(Qt::blue));
    // The new modification time, 1700000100, no longer matches the cached 1700000000, so the entry
    // is stale and the picture is read again.
    WritePicture(m_dir->filePath(QStringLiteral("blue.png")), Qt::magenta, 1700000100);
    QTRY_COMPARE(ColourAt(0), QColor(Qt::magenta));

    // A picture put where there was none (made from the movie) appears too.
    QTRY_COMPARE(view.StateOf(2), PosterView::TileState::Unreadable);
    // Row 2's missing.png now exists, so its Unreadable tile should turn into the cyan picture.
    WritePicture(m_dir->filePath(QStringLiteral("missing.png")), Qt::cyan, 1700000200);
    QTRY_COMPARE(view.StateOf(2), PosterView::TileState::Shown);
    QCOMPARE(ColourAt(2), QColor(Qt::cyan));
}

void TstPosterWall::orderSearchAndSelectionShared()
{
    QTableView list;
    list.setModel(m_model.get());
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    view.setSelectionModel(list.selectionModel());

    // A search and a sort of the list: the wall shows those rows, in that order.
    m_model->ShowRows(std::vector<int>{5, 0, 3});
    QCOMPARE(view.model()->rowCount(), 3);
    QCOMPARE(view.model()->index(0, view.modelColumn()).data().toString(), Movies[5].title);
    QTRY_COMPARE(view.StateOf(0), PosterView::TileState::Shown);
    QCOMPARE(ColourAt(0), QColor(Qt::red));

    // A click on a tile, then Ctrl+click: the list has both chosen, by row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(m_model->index(0, 1)).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view.visualRect(m_model->index(2, 1)).center());
    QModelIndexList chosen = list.selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end());
    QCOMPARE(chosen.size(), 2);
    // RowData gives the row id behind a shown row.
    QCOMPARE(m_model->RowData(chosen[0].row()), 16);
    QCOMPARE(m_model->RowData(chosen[1].row()), 14);
    QCOMPARE(m_model->RowData(list.currentIndex().row()), 14);

    // A choice in the list shows on the wall.
    list.selectionModel()->select(m_model->index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(view.selectionModel()->isRowSelected(1, {}));
    QVERIFY(!view.selectionModel()->isRowSelected(0, {}));
}

void TstPosterWall::keyboardMovesThroughGrid()
{
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    m_wall->SetTileWidth(100);
    // The width fits three grid cells plus a margin, so row 3 starts a second line; the QTRY waits
    // for that layout.
    m_wall->resize(3 * view.gridSize().width() + 40, 700);
    QTRY_VERIFY(view.visualRect(m_model->index(3, 1)).top() > view.visualRect(m_model->index(0, 1)).top());
    view.setFocus();
    view.setCurrentIndex(m_model->index(0, 1));
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(view.currentIndex().row(), 1);
    QTest::keyClick(&view, Qt::Key_Down);
    // Down keeps the column: the new current tile lines up with row 1.
    QCOMPARE(view.visualRect(view.currentIndex()).left(), view.visualRect(m_model->index(1, 1)).left());
    QVERIFY(view.currentIndex().row() > 1);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.currentIndex().row(), int(Movies.size()) - 1);
    // Shift+Left from the last tile extends the selection to two rows.
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(view.selectionModel()->selectedRows().size(), 2);
}

void TstPosterWall::tileSizeBySliderAndCtrlWheel()
{
    m_wall = MakeWall();
    PosterView& view = m_wall->View();
    QSignalSpy chosen(m_wall.get(), &PosterWall::TileWidthChanged);
    m_wall->SizeSlider().setValue(200);
    QCOMPARE(view.TileWidth(), 200);
    // Setting the slider changes the tile width and emits TileWidthChanged exactly once.
    QCOMPARE(chosen.size(), 1);
    const int wide = view.gridSize().width();

    // An angle delta of -240, in eighths of a degree (two notches down), sent with Ctrl, should
    // narrow the tiles from 200 to 168.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    QCOMPARE(view.TileWidth(), 200 - 32);
    QCOMPARE(m_wall->SizeSlider().value(), 200 - 32);
    QVERIFY(view.gridSize().width() < wide);
    QCOMPARE(chosen.last().at(0).toInt(), 200 - 32);

    // Kept within its bounds.
    m_wall->SizeSlider().setValue(10000);
    QCOMPARE(view.TileWidth(), PosterView::MaxTileWidth);
}

void TstPosterWall::memoryKeptWithinBudget()
{
    // A 256×256 ARGB32 image takes 256×256×4 = 262144 bytes, so a 10 MiB budget holds 10485760 /
    // 262144 = 40 of them.
    PictureMemory memory(10 * 1024 * 1024);
    QImage tile(256, 256, QImage::Format_ARGB32); // 256 kB
    for (int i = 0; i < 100; ++i)
        memory.Keep({QString::number(i), 256}, tile);
    QVERIFY(memory.Bytes() <= memory.Budget());
    QCOMPARE(memory.Count(), 40);
    // The least recently used go first: one looked at stays.
    QVERIFY(memory.Find({QStringLiteral("60"), 256}));
    for (int i = 100; i < 139; ++i)
        memory.Keep({QString::number(i), 256}, tile);
    QVERIFY(memory.Find({QStringLiteral("60"), 256}));
    QVERIFY(!memory.Find({QStringLiteral("61"), 256}));
    // Forget drops the entry by its name alone.
    memory.Forget(QStringLiteral("60"));
    QVERIFY(!memory.Find({QStringLiteral("60"), 256}));
}

QTEST_MAIN(TstPosterWall)
#include "tst_poster_wall.moc"
