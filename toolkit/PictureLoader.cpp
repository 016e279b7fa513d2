#include "toolkit/PictureLoader.h"

#include "files/RegularFile.h"
#include "toolkit/ToolkitErrors.h"

#include <QFile>
#include <QImageReader>

namespace selvaro {

namespace {

// Qt's scaled read of a PNG of fewer than 32 bits a pixel (greyscale,
// palette) first converts the whole picture to 32 bits. Above this many
// pixels such a picture is decoded as it is and shrunk in two steps instead:
// a sampling step to four times the box, then a smooth one. Measured on 16000
// x 16000 greyscale: 34.6 s and 1.4 GB peak against 11.0 s and 263 MB. Full
// colour pictures keep the scaled read, which there was the faster (2.4 s
// against 9.2 s on 8000 x 8000) and needs no whole copy.
constexpr std::int64_t TwoStepPixels = std::int64_t{8192} * 8192;

Failure tooLarge(const QString& path, const QSize& size)
{
    const double megapixels = double(size.width()) * double(size.height()) / 1e6;
    return Failure{ToolkitError::OutOfMemory,
                   QStringLiteral("内存不足：图片 %1 有 %2×%3 像素（%4 百万像素），超过预览的上限 %5 百万像素，不能显示")
                       .arg(path)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(megapixels, 0, 'f', 1)
                       .arg(double(MaxPicturePixels) / 1e6, 0, 'f', 1)};
}

} // namespace

ImageFileLoader::ImageFileLoader()
{
    // Qt's own limit (256 MB a picture) refused legitimate pictures below
    // MaxPicturePixels; the pixel limit above takes its place. The margin
    // covers formats of more than four bytes a pixel.
    QImageReader::setAllocationLimit(int(MaxPicturePixels * 8 / (1024 * 1024)));
}

Result<QImage> ImageFileLoader::LoadPicture(const QString& path, const QSize& fitInto)
{
    RegularFileOpening opening = OpenRegularFile(path);
    if (!opening.ok())
        return ToolkitFileFailure(opening, path);
    QFile file(path);
    if (!file.open(opening.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return ToolkitDeviceFailure(path, file.errorString());

    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const std::int64_t pixels = size.isValid() ? std::int64_t{size.width()} * size.height() : 0;
    if (pixels > MaxPicturePixels)
        return tooLarge(path, size);
    const bool fit = fitInto.isValid() && !fitInto.isEmpty();
    const QImage::Format decodedFormat = reader.imageFormat();
    const bool twoSteps = fit && pixels > TwoStepPixels && decodedFormat != QImage::Format_Invalid
                          && QImage::toPixelFormat(decodedFormat).bitsPerPixel() < 32 && reader.format() != "jpeg";
    if (fit && !twoSteps)
        reader.setScaledSize(fitInto);
    QImage image = reader.read();
    if (!image.isNull()) {
        if (twoSteps)
            image = image.scaled(fitInto * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .scaled(fitInto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    switch (reader.error()) {
    case QImageReader::DeviceError:
        return ToolkitDeviceFailure(path, reader.errorString());
    default:
        return Failure{ToolkitError::InvalidPicture, QStringLiteral("无效的图片：%1").arg(path)};
    }
}

} // namespace selvaro
