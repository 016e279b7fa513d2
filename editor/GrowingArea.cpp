/*
 * Moves and stretches anchored controls whenever the watched area is resized. The constructor
 * fixes the area's minimum size and installs the filter, Anchor records each control's geometry,
 * and every Resize event makes Place recompute all placements from those records.
 */
#include "editor/GrowingArea.h"

#include <QEvent>

namespace selvaro {

GrowingArea::GrowingArea(QWidget* area, QSize laidOutSize) : QObject(area), m_area(area), m_laidOutSize(laidOutSize)
{
    m_area->setMinimumSize(laidOutSize);
    m_area->installEventFilter(this);
}

void GrowingArea::Anchor(QWidget* control, unsigned edges)
{
    // The geometry taken here counts as the laid-out place, so anchor before the area first grows.
    m_controls.push_back(Anchored{control, control->geometry(), edges});
}

bool GrowingArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        Place();
    return QObject::eventFilter(watched, event);
}

void GrowingArea::Place()
{
    // Growth is measured from the laid-out size, not from the last placement, so resizes never
    // accumulate; e.g. 900 wide laid out for 800 gives 100.
    const int extraWidth = qMax(0, m_area->width() - m_laidOutSize.width());
    const int extraHeight = qMax(0, m_area->height() - m_laidOutSize.height());
    for (const Anchored& anchored : m_controls) {
        // A control destroyed since anchoring reads as null through QPointer and is skipped.
        if (anchored.control.isNull())
            continue;
        QRect place = anchored.laidOut;
        if (anchored.edges & FollowRight)
            place.translate(extraWidth, 0);
        if (anchored.edges & FollowBottom)
            place.translate(0, extraHeight);
        if (anchored.edges & GrowWidth)
            place.setWidth(place.width() + extraWidth);
        if (anchored.edges & GrowHeight)
            place.setHeight(place.height() + extraHeight);
        anchored.control->setGeometry(place);
    }
}

} // namespace selvaro
