/*
 * Paints a movie's poster with QPainter into a 240-pixel square image: a gradient of its colour, a
 * pale moon, dark hills and its bold title.
 */
#include "scripts/demo-catalog/DemoPicture.h"

#include "toolkit/ChineseFonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace selvaro::demo {

QImage DrawPoster(const DemoMovie& movie)
{
    constexpr int Side = 240;
    QImage poster(Side, Side, QImage::Format_RGB32);
    QPainter painter(&poster);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, Side);
    sky.setColorAt(0, movie.colour.lighter(150));
    sky.setColorAt(1, movie.colour.darker(160));
    painter.fillRect(poster.rect(), sky);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 250, 220, 220));
    painter.drawEllipse(QPointF(170, 70), 28, 28);

    // The hills close along the bottom edge, so the path fills all the way down to the image's
    // foot.
    QPainterPath hills;
    hills.moveTo(0, 180);
    hills.cubicTo(60, 120, 110, 200, 160, 150);
    hills.cubicTo(200, 115, 220, 150, Side, 140);
    hills.lineTo(Side, Side);
    hills.lineTo(0, Side);
    hills.closeSubpath();
    painter.setBrush(movie.colour.darker(250));
    painter.drawPath(hills);

    QFont font = SongtiFont(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Centres the title in a band 40 pixels high, from y 190 to 230, inset 10 pixels on each side.
    painter.drawText(QRect(10, 190, Side - 20, 40), Qt::AlignCenter, movie.title);
    return poster;
}

} // namespace selvaro::demo
