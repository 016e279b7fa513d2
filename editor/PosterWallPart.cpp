/*
 * Switches the list's area between the grid and a poster wall that lies over the grid's geometry
 * and shares the grid's model and selection model only while it is shown. Two exclusive menu items
 * drive ShowWall, and an event filter keeps the wall on the grid's rectangle. Each tile's picture
 * comes from PictureOf, which fetches the movie's row from the open catalog and resolves its
 * stored page path through a resolver built lazily from the mount table and dropped by Refreshed.
 * The view shown and the tile width are saved to and read from user settings.
 */
#include "editor/PosterWallPart.h"

#include "catalog/CatalogStore.h"
#include "editor/MainMenus.h"
#include "posterwall/PosterWall.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QSettings>

namespace selvaro {

namespace {

// An INI file in the user's scope, read by Restore and written by Remember.
QSettings UserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Selvaro"), QStringLiteral("selvaro"));
}

const QString WallShownKey = QStringLiteral("window/posterWall");
const QString TileWidthKey = QStringLiteral("window/posterWidth");

} // namespace

PosterWallPart::PosterWallPart(FlexGrid& list, CatalogOf catalog, std::function<QString()> mountTable,
                               QObject* parent)
    : QObject(parent),
      m_list(list),
      m_catalog(std::move(catalog)),
      m_mountTable(std::move(mountTable)),
      m_wall(new PosterWall([this](qint64 rowId) { return PictureOf(rowId); }, SharedCacheMaker(),
                            list.parentWidget()))
{
    m_wall->hide();
    m_wall->setGeometry(list.geometry());
    list.installEventFilter(this);
}

void PosterWallPart::AddMenuItems(MainMenus& menus)
{
    // The group makes the two checkable items exclusive; their checks start from the wall's
    // present visibility, and ShowWall keeps them in step afterwards.
    auto* views = new QActionGroup(this);
    m_listItem = menus.AddItem(MainMenus::Name::View, QStringLiteral("列表(&L)"));
    m_wallItem = menus.AddItem(MainMenus::Name::View, QStringLiteral("海报墙(&P)"));
    for (QAction* item : {m_listItem, m_wallItem}) {
        item->setCheckable(true);
        views->addAction(item);
    }
    m_listItem->setChecked(!WallShown());
    m_wallItem->setChecked(WallShown());
    connect(m_listItem, &QAction::triggered, this, [this] { ShowWall(false); });
    connect(m_wallItem, &QAction::triggered, this, [this] { ShowWall(true); });
}

bool PosterWallPart::WallShown() const
{
    return !m_wall->isHidden();
}

void PosterWallPart::ShowWall(bool wall)
{
    if (wall == WallShown())
        return;
    // Read before either widget is hidden, so focus is moved to the newly shown one only if one of
    // the two held it.
    const bool hadFocus = m_list.hasFocus() || m_wall->View().hasFocus();
    PosterView& view = m_wall->View();
    if (wall) {
        // The list's model and choice, given only while the wall shows: a
        // hidden wall would lay a million tiles out again at every search.
        view.setModel(const_cast<GridModel*>(&m_list.Model()));
        // The wall's view shows only column 1 of the grid's model, so the scrollTo below aims at
        // that column as well.
        view.setModelColumn(1);
        view.setSelectionModel(m_list.selectionModel());
        // UniqueConnection keeps a repeated showing from connecting Refreshed twice; each model
        // reset then drops the resolver.
        connect(&m_list.Model(), &QAbstractItemModel::modelReset, this, &PosterWallPart::Refreshed,
                Qt::UniqueConnection);
    } else {
        disconnect(&m_list.Model(), &QAbstractItemModel::modelReset, this, &PosterWallPart::Refreshed);
    }
    m_wall->setGeometry(m_list.geometry());
    m_wall->setVisible(wall);
    // The list stays laid out (its place is the wall's), unseen.
    m_list.setVisible(!wall);
    if (m_listItem) {
        m_listItem->setChecked(!wall);
        m_wallItem->setChecked(wall);
    }
    if (wall) {
        m_wall->raise();
        if (m_list.currentIndex().isValid())
            view.scrollTo(m_list.currentIndex().siblingAtColumn(1));
    } else {
        view.setModel(nullptr);
    }
    if (hadFocus) {
        if (wall)
            m_wall->View().setFocus();
        else
            m_list.setFocus();
    }
}

void PosterWallPart::Refreshed()
{
    // A share mounted or gone since is seen.
    m_resolver.reset();
}

void PosterWallPart::PictureChanged(qint64 rowId)
{
    m_wall->View().PictureChanged(rowId);
}

void PosterWallPart::Restore()
{
    const QSettings settings = UserSettings();
    // The wall's present width is the default when none was saved; ShowWall then applies the saved
    // view, the list by default.
    m_wall->SetTileWidth(settings.value(TileWidthKey, m_wall->View().TileWidth()).toInt());
    ShowWall(settings.value(WallShownKey, false).toBool());
}

void PosterWallPart::Remember() const
{
    QSettings settings = UserSettings();
    settings.setValue(WallShownKey, WallShown());
    settings.setValue(TileWidthKey, m_wall->View().TileWidth());
}

bool PosterWallPart::eventFilter(QObject* watched, QEvent* event)
{
    // The wall keeps the list's place as the window grows.
    if (watched == &m_list && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_wall->setGeometry(m_list.geometry());
    return QObject::eventFilter(watched, event);
}

PosterView::Picture PosterWallPart::PictureOf(qint64 rowId)
{
    const CatalogConnection* catalog = m_catalog();
    if (!catalog)
        return {};
    const Result<std::optional<MovieRecord>> movie = FetchMovie(*catalog, rowId);
    // A failed fetch becomes an error text with the failure's number and description in place of a
    // path.
    if (!movie.ok())
        return {{}, QStringLiteral("错误 %1：%2").arg(movie.failure().number).arg(movie.failure().description)};
    // No catalog, a missing row or a blank page all give an empty picture with no error text.
    if (!movie.value() || movie.value()->page.trimmed().isEmpty())
        return {};
    const QString& stored = movie.value()->page;
    // Built at the first tile after construction or after Refreshed reset it, so the mount table
    // is read once per listing.
    if (!m_resolver)
        m_resolver.emplace(m_mountTable());
    const StoredPathPlace place = m_resolver->Resolve(stored);
    switch (place.kind) {
    case StoredPathPlace::Kind::Local:
    case StoredPathPlace::Kind::OnShare:
        return {place.local, {}};
    case StoredPathPlace::Kind::ShareNotMounted:
        return {{}, QStringLiteral("共享 %1 没有挂载，无法访问图片：%2").arg(place.share, stored)};
    case StoredPathPlace::Kind::Unusable:
        break;
    }
    // An unusable path falls through the switch to this message.
    return {{}, QStringLiteral("图片路径在本机无法访问：%1").arg(stored)};
}

} // namespace selvaro
