#pragma once

#include "common/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace selvaro {

// The largest picture the preview decodes: 16384 x 16384 pixels. A picture is
// decoded whole before it is scaled (only JPEG scales while decoding), so this
// bounds the memory (at most 1 GiB at four bytes a pixel) and the time of one
// preview; larger pictures are refused, by their size, before decoding.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{16384} * 16384;

// Loads a picture file. A missing file fails with error 53; a file that is no
// picture with error 481; a FIFO, socket or device with error 75, without
// being opened in a way that could wait; a picture of more than
// MaxPicturePixels with error 7, naming its size. Other faults carry their own
// number. May run on any thread.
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
    ImageFileLoader();
    Result<QImage> LoadPicture(const QString& path, const QSize& fitInto) override;
};

} // namespace selvaro
