/*
 * Paints one vector picture of a film strip with a play mark into a square pixmap and packs the
 * 32-pixel and 16-pixel paintings into a single QIcon, so each place that shows the icon can take
 * the size closer to its need.
 */
#include "editor/WindowIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace selvaro {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All shapes below are laid out on a 32-unit square; scaling by size/32 fits them to any size,
    // e.g. at 16 pixels the 28-unit strip is drawn 14 pixels wide.
    painter.scale(size / 32.0, size / 32.0);

    // The film strip.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x2a, 0x44));
    painter.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
    painter.setBrush(QColor(0xf2, 0xf2, 0xf2));
    for (int hole = 0; hole < 5; ++hole) {
        // Five holes 5 units apart, at x = 4.5, 9.5 … 24.5, in a top row and a bottom row.
        painter.drawRect(QRectF(4.5 + hole * 5, 5.5, 3, 2.5));
        painter.drawRect(QRectF(4.5 + hole * 5, 24, 3, 2.5));
    }
    // The picture frame and its play mark.
    painter.setBrush(QColor(0x2f, 0x7d, 0xe1));
    painter.drawRect(QRectF(4, 9.5, 24, 13));
    QPainterPath play;
    play.moveTo(13, 11.5);
    play.lineTo(21, 16);
    play.lineTo(13, 20.5);
    play.closeSubpath();
    painter.setBrush(QColor(0xff, 0xb3, 0x1a));
    painter.drawPath(play);
    return pixmap;
}

} // namespace

QIcon WindowIcon()
{
    QIcon icon;
    icon.addPixmap(drawIcon(32));
    icon.addPixmap(drawIcon(16));
    return icon;
}

} // namespace selvaro
