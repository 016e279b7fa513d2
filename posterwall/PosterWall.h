#pragma once

#include "posterwall/PosterView.h"

#include <QWidget>

class QSlider;

namespace selvaro {

// The wall and the slider that sizes its tiles (Ctrl+wheel on the wall
// moves it too).
class PosterWall final : public QWidget
{
    Q_OBJECT
public:
    PosterWall(PosterView::PicturePath picturePath, ThumbnailLoader::Maker maker, QWidget* parent = nullptr);

    PosterView& View() const { return *m_view; }
    QSlider& SizeSlider() const { return *m_slider; }
    void SetTileWidth(int width);

signals:
    // The operator chose another tile width: worth remembering.
    void TileWidthChanged(int width);

private:
    PosterView* m_view;
    QSlider* m_slider;
};

// The thumbnail maker of the desktop's shared cache.
ThumbnailLoader::Maker SharedCacheMaker();

} // namespace selvaro
