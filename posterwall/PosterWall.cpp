/*
 * Puts the poster view above a bar that holds a tile-size slider. Moving the slider, or Ctrl+wheel
 * in the view, sets the view's width and emits TileWidthChanged, while SetTileWidth changes both
 * without emitting it.
 */
#include "posterwall/PosterWall.h"

#include "thumbnails/ThumbnailCache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace selvaro {

PosterWall::PosterWall(PosterView::PicturePath picturePath, ThumbnailLoader::Maker maker, QWidget* parent)
    : QWidget(parent),
      m_view(new PosterView(std::move(picturePath), std::move(maker), this)),
      m_slider(new QSlider(Qt::Horizontal, this))
{
    m_view->setAccessibleName(QStringLiteral("海报墙"));
    m_slider->setRange(PosterView::MinTileWidth, PosterView::MaxTileWidth);
    m_slider->setSingleStep(8);
    m_slider->setPageStep(32);
    m_slider->setValue(m_view->TileWidth());
    auto* label = new QLabel(QStringLiteral("海报大小(&Z)："), this);
    label->setBuddy(m_slider);

    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(label);
    bar->addWidget(m_slider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);

    connect(m_slider, &QSlider::valueChanged, this, [this](int width) {
        m_view->SetTileWidth(width);
        emit TileWidthChanged(m_view->TileWidth());
    });
    // Ctrl+wheel goes through the slider so that it moves too; the slider emits only when its
    // value changes.
    connect(m_view, &PosterView::TileWidthWanted, m_slider, &QSlider::setValue);
}

void PosterWall::SetTileWidth(int width)
{
    // Blocked so that a width set from outside is not reported back through TileWidthChanged.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(width);
    m_view->SetTileWidth(width);
}

ThumbnailLoader::Maker SharedCacheMaker()
{
    // The cache is built once, when the maker is made, and is held inside the returned function.
    return [cache = ThumbnailCache()](const QString& path, ThumbnailSize size) {
        return cache.Thumbnail(path, size);
    };
}

} // namespace selvaro
