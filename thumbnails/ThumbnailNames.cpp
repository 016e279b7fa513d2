#include "thumbnails/ThumbnailNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace selvaro {

QString FolderName(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

ThumbnailSize SizeFor(int pixels)
{
    return pixels <= Pixels(ThumbnailSize::Normal) ? ThumbnailSize::Normal : ThumbnailSize::Large;
}

QString ThumbnailUri(const QString& absolutePath)
{
    // The file system's bytes of the name, escaped as the desktop's file
    // managers escape them, so that both find one cached file: besides the
    // unreserved characters, a path keeps "!$&'()*+,:=@/" as they are.
    return QStringLiteral("file://")
           + QString::fromLatin1(QFile::encodeName(absolutePath).toPercentEncoding("!$&'()*+,:=@/"));
}

QString ThumbnailFileName(const QString& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QString DefaultThumbnailRoot()
{
    // The desktop's rule, read here rather than through QStandardPaths,
    // whose test mode would move the cache the file manager shares.
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

} // namespace selvaro
