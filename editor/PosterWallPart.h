#pragma once

#include "paths/LocalPath.h"
#include "posterwall/PosterView.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;

namespace selvaro {

class CatalogConnection;
class FlexGrid;
class MainMenus;
class PosterWall;

// The list's second face: 视图 → 列表 / 海报墙. The wall lies on the list's
// place and shows the list's own model through the list's own selection
// model, so that the movies, their order, the search, the sort and the
// choice are the list's by construction: choosing a tile makes its row
// current in the list, which loads the movie by its row id as a click on
// the list does. The view chosen and the tiles' width are remembered with
// the window's other settings.
class PosterWallPart final : public QObject
{
    Q_OBJECT
public:
    // The open catalog, or null while there is none: a tile's picture is
    // read from its movie's row.
    using CatalogOf = std::function<const CatalogConnection*()>;

    // `mountTable`: the mount table the window reads stored paths through.
    PosterWallPart(FlexGrid& list, CatalogOf catalog, std::function<QString()> mountTable, QObject* parent);

    void AddMenuItems(MainMenus& menus);
    bool WallShown() const;
    void ShowWall(bool wall);
    PosterWall& Wall() const { return *m_wall; }

    // The catalog was listed again (or another opened): the shares are
    // looked up anew (the wall asks its tiles' pictures again by itself).
    void Refreshed();
    // A movie's picture path was saved: its tile is drawn anew.
    void PictureChanged(qint64 rowId);

    // Puts the view and the tile width as they were when last remembered.
    void Restore();
    void Remember() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PosterView::Picture PictureOf(qint64 rowId);

    FlexGrid& m_list;
    CatalogOf m_catalog;
    std::function<QString()> m_mountTable;
    std::optional<PathResolver> m_resolver; // read at the first tile after a refresh
    PosterWall* m_wall;
    QAction* m_listItem = nullptr;
    QAction* m_wallItem = nullptr;
};

} // namespace selvaro
