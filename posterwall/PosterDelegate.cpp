/*
 * Paints each tile from what PosterView reports for its row. The state decides between the scaled
 * thumbnail and a dashed placeholder with the title and a note, and the elided title line and the
 * focus frame follow either way. Tile size comes from the view's grid, and tooltips add the view's
 * reason to the title.
 */
#include "posterwall/PosterDelegate.h"

#include "posterwall/PosterView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace selvaro {

namespace {

// Pixels between the tile's top and the picture box, inside the placeholder's frame, and at each
// side of the title line.
constexpr int Margin = 6;

QString PlaceholderNote(PosterView::TileState state)
{
    switch (state) {
    case PosterView::TileState::NoPicture:
        return QStringLiteral("（无图片）");
    case PosterView::TileState::Unreadable:
        return QStringLiteral("（图片无法读取）");
    case PosterView::TileState::Silent:
        return QStringLiteral("（共享无应答）");
    case PosterView::TileState::Unreachable:
        return QStringLiteral("（无法访问）");
    // Waiting and Shown tiles get no note.
    default:
        return {};
    }
}

} // namespace

PosterDelegate::PosterDelegate(PosterView& view) : QStyledItemDelegate(&view), m_view(view) {}

QSize PosterDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_view.gridSize();
}

void PosterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect tile = option.rect;
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // Saved and restored around the whole tile so that the pens and the smoothing hint set here do
    // not carry over to the next tile.
    painter->save();
    if (selected)
        painter->fillRect(tile.adjusted(1, 1, -1, -1), palette.highlight());

    const QSize boxSize = m_view.PictureBox();
    const QRect box(tile.left() + (tile.width() - boxSize.width()) / 2, tile.top() + Margin, boxSize.width(),
                    boxSize.height());
    const QString title = index.data(Qt::DisplayRole).toString();
    const PosterView::TileState state = m_view.StateOf(index.row());
    const QImage* picture = state == PosterView::TileState::Shown ? m_view.PictureOf(index.row()) : nullptr;
    if (picture) {
        const QSize drawn = picture->size().scaled(box.size(), Qt::KeepAspectRatio);
        // Centred across the box but set on its bottom edge, so pictures of other shapes line up
        // above the title. Smoothing is used below three quarters of the picture's width: 256
        // pixels drawn at 180 gives 720 < 768 and is smoothed, while 200 gives 800 and is not.
        const QRect target(box.left() + (box.width() - drawn.width()) / 2,
                           box.bottom() + 1 - drawn.height(), drawn.width(), drawn.height());
        // A thumbnail drawn near its own size needs no smoothing, which
        // costs more than the rest of the tile.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, drawn.width() * 4 < picture->width() * 3);
        painter->drawImage(target, *picture);
    } else {
        // The placeholder: a framed panel naming the movie, and why it has
        // no picture once that is known.
        painter->fillRect(box, palette.alternateBase());
        painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
        // Shrunk by one pixel at the right and bottom so that the one-pixel pen stays inside the
        // box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(palette.color(QPalette::Text));
        const QRect inner = box.adjusted(Margin, Margin, -Margin, -Margin);
        painter->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, title);
        const QString note = PlaceholderNote(state);
        if (!note.isEmpty())
            painter->drawText(inner, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, note);
    }

    // Half a margin below the picture box and one font line high; the title is cut with an
    // ellipsis to fit its width.
    const QRect line(tile.left() + Margin, box.bottom() + Margin / 2, tile.width() - 2 * Margin,
                     option.fontMetrics.height());
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(title, Qt::ElideRight, line.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawRect(tile.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

bool PosterDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // Only tooltips over a tile are handled here; other help events go to the base delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString reason = m_view.ReasonOf(index.row());
    const QString title = index.data(Qt::DisplayRole).toString();
    // The reason, when there is one, goes on a second line under the title.
    QToolTip::showText(event->globalPos(), reason.isEmpty() ? title : title + u'\n' + reason, view);
    return true;
}

} // namespace selvaro
