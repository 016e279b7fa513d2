#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace selvaro {

// Lets an area of fixed-place controls grow beyond the size it was laid out
// for. Each control keeps its distance to the corner it belongs to; a control
// that grows takes the extra width or height. At the laid-out size every
// control sits exactly where the layout put it.
class GrowingArea final : public QObject
{
    Q_OBJECT
public:
    enum Edge : unsigned {
        Fixed = 0,
        FollowRight = 1,  // moves with the right edge
        FollowBottom = 2, // moves with the bottom edge
        GrowWidth = 4,    // takes the extra width
        GrowHeight = 8,   // takes the extra height
    };

    // `area` is laid out for `laidOutSize`; it can not become smaller.
    GrowingArea(QWidget* area, QSize laidOutSize);

    // Records the control's present place as its place at the laid-out size.
    void Anchor(QWidget* control, unsigned edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    struct Anchored
    {
        QPointer<QWidget> control;
        QRect laidOut;
        unsigned edges;
    };

    QWidget* m_area;
    QSize m_laidOutSize;
    std::vector<Anchored> m_controls;
};

} // namespace selvaro
