/*
 * Attaches a filter to a label that draws an elided copy of its text. The filter is parented to
 * the label, so it dies with it. It takes over only paint events of labels that do not wrap, and
 * it consumes them so the label never paints its whole text.
 */
#include "toolkit/ElidedLine.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace selvaro {

void ElidedLine::Install(QLabel& label)
{
    label.installEventFilter(new ElidedLine(&label));
}

QString ElidedLine::Shown(const QLabel& label)
{
    // Elided to the label's contents width, which excludes its frame and margins.
    return label.fontMetrics().elidedText(label.text(), Qt::ElideMiddle, label.contentsRect().width());
}

bool ElidedLine::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (event->type() != QEvent::Paint || label == nullptr || label->wordWrap())
        return QObject::eventFilter(watched, event);
    QPainter painter(label);
    label->style()->drawItemText(&painter, label->contentsRect(), int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())),
                                 label->palette(), label->isEnabled(), Shown(*label), label->foregroundRole());
    return true;
}

} // namespace selvaro
