#pragma once

#include <QStyledItemDelegate>

namespace selvaro {

class PosterView;

// Draws one tile: the movie's thumbnail above its title, or, where there is
// no picture to draw, a placeholder that names the movie and why (no
// picture, a picture that cannot be read, a share that does not answer), so
// that the gaps stand out on the wall.
class PosterDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PosterDelegate(PosterView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    PosterView& m_view;
};

} // namespace selvaro
