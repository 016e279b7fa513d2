#pragma once

#include "Result.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace selvaro {

// Loads a picture file. A missing file fails with error 53; a file that is no
// picture with error 481; other faults carry their own number.
class PictureLoader
{
public:
    virtual ~PictureLoader() = default;
    // `fitInto`, when valid, is the size the picture will be shown at: the
    // loader may decode straight to it, which keeps large pictures cheap.
    virtual Result<QImage> LoadPicture(const QString& path, const QSize& fitInto) = 0;
};

class ImageFileLoader final : public PictureLoader
{
public:
    Result<QImage> LoadPicture(const QString& path, const QSize& fitInto) override;
};

} // namespace selvaro
