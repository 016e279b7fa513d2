#pragma once

#include <QImage>
#include <QLabel>

namespace selvaro {

// Shows one picture stretched to the box. The picture is scaled once when it
// is set, not on every repaint.
class PictureBox final : public QLabel
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void ClearPicture();
    bool HasPicture() const { return !m_shown.isNull(); }
    // The picture as shown, already at the box's size.
    QImage Picture() const { return m_shown; }

private:
    QImage m_shown;
};

} // namespace selvaro
