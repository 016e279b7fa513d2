/*
 * Loads a picture file through QImageReader. The path is checked first, so a missing path, a
 * folder or an unreadable file each gets its own failure rather than a generic decode error.
 */
#include "PictureLoader.h"

#include "ToolkitErrors.h"

#include <QFileInfo>
#include <QImageReader>

namespace selvaro {

namespace {

Failure FileNotFound(const QString& path)
{
    return Failure{ToolkitError::FileNotFound, QStringLiteral("文件未找到：%1").arg(path)};
}

} // namespace

Result<QImage> ImageFileLoader::LoadPicture(const QString& path, const QSize& fitInto)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return FileNotFound(path);
    if (file.isDir())
        return Failure{ToolkitError::PathAccess, QStringLiteral("路径/文件访问错误：%1 是文件夹").arg(path)};
    if (!file.isReadable())
        return Failure{ToolkitError::PermissionDenied, QStringLiteral("没有权限读取：%1").arg(path)};

    QImageReader reader(path);
    // Applies the file's orientation metadata, so the picture shows upright.
    reader.setAutoTransform(true);
    // A null or zero-sized target decodes at full size.
    if (fitInto.isValid() && !fitInto.isEmpty())
        reader.setScaledSize(fitInto);
    QImage image = reader.read();
    if (!image.isNull())
        return image;

    // Decoding failed: anything but a missing file or a device fault counts as an invalid picture.
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return FileNotFound(path);
    case QImageReader::DeviceError:
        return Failure{ToolkitError::DeviceIo, QStringLiteral("设备 I/O 错误：%1").arg(reader.errorString())};
    default:
        return Failure{ToolkitError::InvalidPicture, QStringLiteral("无效的图片：%1").arg(path)};
    }
}

} // namespace selvaro
