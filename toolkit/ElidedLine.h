#pragma once

#include <QObject>
#include <QString>

class QLabel;

namespace selvaro {

// Draws a one-line label's text shortened in the middle ("…") where the
// label is too narrow for it, so that both its ends show: the status line
// at a million movies ("一共有[1000000]部电影；共[30]类，显示[28725]部")
// is wider than its place, and was cut before the count shown. The text
// itself stays whole, for the code that reads it, screen readers and the
// tooltip.
class ElidedLine final : public QObject
{
public:
    // Parented to `label`.
    static void Install(QLabel& label);

    // What the label shows of its text in its present width.
    static QString Shown(const QLabel& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace selvaro
