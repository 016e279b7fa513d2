/*
 * Shows a picture in a frameless, centred QLabel, scaling it once to the label's contents size
 * when it is set.
 */
#include "toolkit/PictureBox.h"

#include <QPixmap>

namespace selvaro {

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
}

void PictureBox::SetPicture(const QImage& picture)
{
    const QSize box = contentsRect().size();
    // No scaling for a null picture, one already the box's size, or an empty box; otherwise the
    // aspect ratio is ignored to fill the box.
    m_shown = picture.isNull() || picture.size() == box || box.isEmpty()
                  ? picture
                  : picture.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(m_shown));
}

void PictureBox::ClearPicture()
{
    m_shown = QImage();
    clear();
}

} // namespace selvaro
