#include "posterwall/PosterView.h"

#include "posterwall/PosterDelegate.h"
#include "toolkit/GridModel.h"

#include <QScrollBar>
#include <QSet>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>

namespace selvaro {

namespace {

// What the wall's pictures may hold in memory: a few screens of the
// largest tiles, whatever the catalog's size.
constexpr qsizetype PictureBudget = qsizetype{64} * 1024 * 1024;
// Room around a tile's picture, and the line of its title.
constexpr int TileMargin = 6;
// Paths remembered by row id before the memory of them starts again.
constexpr qsizetype MaxRememberedPaths = 20000;

} // namespace

PosterView::PosterView(PicturePath picturePath, ThumbnailLoader::Maker maker, QWidget* parent)
    : QListView(parent),
      m_picturePath(std::move(picturePath)),
      m_loader(new ThumbnailLoader(std::move(maker), std::max(2, QThread::idealThreadCount()), this)),
      m_memory(PictureBudget)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A scroll bar that came and went would change the width and lay every
    // tile out again (tens of ms at a million movies).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModelColumn(1);
    setItemDelegate(new PosterDelegate(*this));
    SetTileWidth(m_tileWidth);

    m_clock.start();
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, &PosterView::RequestVisible);
    // Looks again now and then for silent pictures due and thumbnails grown
    // old; cheap, since only the tiles near the view are looked at.
    m_retryTimer.setInterval(500);
    connect(&m_retryTimer, &QTimer::timeout, this, &PosterView::RequestVisible);
    connect(m_loader, &ThumbnailLoader::Loaded, this, &PosterView::Arrived);
    connect(m_loader, &ThumbnailLoader::Failed, this, &PosterView::Refused);
    connect(m_loader, &ThumbnailLoader::Silent, this, &PosterView::WentSilent);
}

void PosterView::SetTileWidth(int width)
{
    m_tileWidth = std::clamp(width, MinTileWidth, MaxTileWidth);
    const QSize box = PictureBox();
    setGridSize(QSize(box.width() + 2 * TileMargin, box.height() + fontMetrics().height() + 3 * TileMargin));
    ScheduleRequests();
}

void PosterView::PictureChanged(qint64 rowId)
{
    const QString path = m_paths.take(rowId).path;
    if (!path.isEmpty()) {
        m_memory.Forget(path);
        m_tiles.remove(path);
    }
    viewport()->update();
    ScheduleRequests();
}

void PosterView::Relisted()
{
    m_paths.clear();
    m_tiles.clear();
    ScheduleRequests();
}

void PosterView::Reload()
{
    m_paths.clear();
    m_memory.Clear();
    m_tiles.clear();
    viewport()->update();
    ScheduleRequests();
}

const GridModel* PosterView::Grid() const
{
    return qobject_cast<const GridModel*>(model());
}

qint64 PosterView::RowIdOf(int row) const
{
    const GridModel* grid = Grid();
    return grid && row >= 0 && row < grid->DataRows() ? grid->RowData(row) : 0;
}

const PosterView::Picture& PosterView::PictureAt(int row) const
{
    static const Picture none;
    const qint64 rowId = RowIdOf(row);
    if (rowId == 0)
        return none;
    if (const auto known = m_paths.constFind(rowId); known != m_paths.cend())
        return *known;
    if (m_paths.size() >= MaxRememberedPaths)
        m_paths.clear();
    return *m_paths.insert(rowId, m_picturePath(rowId));
}

ThumbnailSize PosterView::WantedSize() const
{
    const QSize box = PictureBox() * devicePixelRatioF();
    return SizeFor(std::max(box.width(), box.height()));
}

PosterView::TileState PosterView::StateOf(int row) const
{
    const Picture& picture = PictureAt(row);
    const QString& path = picture.path;
    if (path.isEmpty())
        return picture.unreachable.isEmpty() ? TileState::NoPicture : TileState::Unreachable;
    const auto tile = m_tiles.constFind(path);
    if (tile != m_tiles.cend() && tile->state != TileState::Waiting)
        return tile->state;
    auto& memory = const_cast<PictureMemory&>(m_memory);
    for (const ThumbnailSize size : {WantedSize(), ThumbnailSize::Large, ThumbnailSize::Normal})
        if (memory.Find({path, Pixels(size)}))
            return TileState::Shown;
    return TileState::Waiting;
}

QString PosterView::ReasonOf(int row) const
{
    const Picture& picture = PictureAt(row);
    if (picture.path.isEmpty())
        return picture.unreachable;
    const auto tile = m_tiles.constFind(picture.path);
    return tile == m_tiles.cend() ? QString() : tile->reason;
}

const QImage* PosterView::PictureOf(int row)
{
    const QString path = PathOf(row);
    if (path.isEmpty())
        return nullptr;
    // The size wanted, else the other while the wanted one is made.
    for (const ThumbnailSize size : {WantedSize(), ThumbnailSize::Large, ThumbnailSize::Normal})
        if (const QImage* image = m_memory.Find({path, Pixels(size)}))
            return image;
    return nullptr;
}

void PosterView::ScheduleRequests()
{
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

void PosterView::RequestVisible()
{
    if (!isVisible() || !model() || model()->rowCount() == 0 || gridSize().isEmpty()) {
        m_loader->Want({});
        return;
    }
    const int rows = model()->rowCount();
    const QSize cell = gridSize();
    const int columns = std::max(1, viewport()->width() / cell.width());
    const int top = std::max(0, verticalOffset());
    const int firstLine = top / cell.height();
    const int lastLine = (top + viewport()->height()) / cell.height();
    const int first = std::min(rows - 1, firstLine * columns);
    const int last = std::min(rows - 1, (lastLine + 1) * columns - 1);
    // One screen ahead and one behind, after the tiles in view.
    const int screen = last - first + 1;

    std::vector<int> order;
    order.reserve(std::size_t(3 * screen));
    for (int row = first; row <= last; ++row)
        order.push_back(row);
    for (int step = 1; step <= screen; ++step) {
        if (last + step < rows)
            order.push_back(last + step);
        if (first - step >= 0)
            order.push_back(first - step);
    }

    const ThumbnailSize size = WantedSize();
    const qint64 now = m_clock.elapsed();
    std::vector<ThumbnailLoader::Request> wanted;
    std::vector<ThumbnailLoader::Request> recheck;
    QSet<QString> asked;
    for (const int row : order) {
        const QString path = PathOf(row);
        if (path.isEmpty() || asked.contains(path))
            continue;
        asked.insert(path);
        qint64 age = 0;
        if (m_memory.Find({path, Pixels(size)}, &age)) {
            // Shown: its file is looked at again once in a while, after
            // every missing one, so that a changed picture is redrawn.
            if (age >= m_checkAfter)
                recheck.push_back({path, size});
            continue;
        }
        const auto tile = m_tiles.constFind(path);
        if (tile != m_tiles.cend() && tile->state != TileState::Waiting && now < tile->retryAt)
            continue;
        wanted.push_back({path, size});
    }
    wanted.insert(wanted.end(), recheck.begin(), recheck.end());
    m_loader->Want(std::move(wanted));
}

void PosterView::Arrived(const QString& path, ThumbnailSize size, const QImage& image)
{
    m_memory.Keep({path, Pixels(size)}, image);
    m_tiles.remove(path);
    viewport()->update();
}

void PosterView::Refused(const QString& path, ThumbnailSize, const Failure& failure)
{
    // A picture put in place later (one made from its movie) is looked for
    // again as a changed one would be.
    m_tiles.insert(path, Tile{TileState::Unreadable,
                              QStringLiteral("错误 %1：%2").arg(failure.number).arg(failure.description),
                              m_clock.elapsed() + m_checkAfter});
    m_memory.Forget(path);
    viewport()->update();
}

void PosterView::WentSilent(const QString& path, ThumbnailSize)
{
    m_tiles.insert(path, Tile{TileState::Silent,
                              QStringLiteral("图片所在的共享没有应答，稍后再试：%1").arg(path),
                              m_clock.elapsed() + m_retryAfter});
    viewport()->update();
}

void PosterView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            emit TileWidthWanted(std::clamp(m_tileWidth + steps * 16, MinTileWidth, MaxTileWidth));
        event->accept();
        return;
    }
    QListView::wheelEvent(event);
}

void PosterView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    ScheduleRequests();
}

void PosterView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    ScheduleRequests();
}

void PosterView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    ScheduleRequests();
}

void PosterView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    m_retryTimer.start();
    ScheduleRequests();
}

void PosterView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    m_retryTimer.stop();
    m_loader->Want({});
}

void PosterView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // Rows listed anew may name other pictures (a movie's picture saved):
    // their paths are asked again. A search or a sort only reorders them.
    connect(model, &QAbstractItemModel::modelReset, this, &PosterView::Relisted, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &PosterView::Relisted, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &PosterView::ScheduleRequests, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::dataChanged, this, &PosterView::ScheduleRequests, Qt::UniqueConnection);
    Relisted();
}

} // namespace selvaro
