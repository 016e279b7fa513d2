#include "thumbnails/ThumbnailCache.h"

#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "thumbnails/PngTexts.h"
#include "thumbnails/PngWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace selvaro {

namespace {

constexpr char UriKey[] = "Thumb::URI";
constexpr char MTimeKey[] = "Thumb::MTime";

QString FailureFolderName()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("selvaro-") + (version.isEmpty() ? QStringLiteral("0") : version);
}

// Makes `folder` and the folders above it up to `root`'s parent, each new
// one readable by its owner only.
bool MakeFolders(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !MakeFolders(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(folder).isDir();
}

// A cached PNG whose URI and modification time are the picture's; a null
// image when there is none, it is stale or it does not decode. The cache's
// files are small (a few tens of kB): read whole, then decoded.
QImage ReadCached(const QString& file, const QString& uri, const QString& mtime, bool decode)
{
    QFile cached(file);
    if (!cached.open(QIODevice::ReadOnly))
        return {};
    const QByteArray png = cached.readAll();
    const auto texts = PngTexts(png);
    const auto uriText = texts.find(UriKey);
    const auto mtimeText = texts.find(MTimeKey);
    if (uriText == texts.end() || mtimeText == texts.end() || uriText->second != uri.toLatin1()
        || mtimeText->second != mtime.toLatin1())
        return {};
    if (!decode)
        return QImage(1, 1, QImage::Format_ARGB32);
    return QImage::fromData(png, "png");
}

bool WritePng(const QString& file, const QImage& image, const QString& uri, const QString& mtime)
{
    const QByteArray png =
        EncodePng(image, {{UriKey, uri.toLatin1()}, {MTimeKey, mtime.toLatin1()}, {"Software", "Selvaro"}});
    if (png.isEmpty())
        return false;

    if (!MakeFolders(QFileInfo(file).path()))
        return false;
    // Written beside its place (made 0600) and renamed over it, so no reader
    // meets half a file. Not synced to the disk, as QSaveFile would: a
    // thumbnail lost in a crash is made again, and a sync each would cost
    // more than the thumbnail.
    QTemporaryFile scratch(file + QStringLiteral(".XXXXXX"));
    if (!scratch.open() || scratch.write(png) != png.size() || !scratch.flush())
        return false;
    // rename(2) replaces an older thumbnail in one step; QFile's renames
    // refuse to replace a file.
    scratch.close();
    if (::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
        return false;
    scratch.setAutoRemove(false);
    return true;
}

Failure InvalidPicture(const QString& path)
{
    return Failure{ThumbnailError::InvalidPicture, QStringLiteral("无效的图片：%1").arg(path)};
}

} // namespace

ThumbnailCache::ThumbnailCache(QString root) : m_root(std::move(root)) {}

QString ThumbnailCache::CachedFile(const QString& absolutePath, ThumbnailSize size) const
{
    return m_root + u'/' + FolderName(size) + u'/' + ThumbnailFileName(ThumbnailUri(absolutePath));
}

QString ThumbnailCache::FailureFile(const QString& absolutePath) const
{
    return m_root + QStringLiteral("/fail/") + FailureFolderName() + u'/'
           + ThumbnailFileName(ThumbnailUri(absolutePath));
}

Result<QImage> ThumbnailCache::Thumbnail(const QString& absolutePath, ThumbnailSize size) const
{
    RegularFileOpening opening = OpenRegularFile(absolutePath);
    if (!opening.ok())
        return FileFailure(QStringLiteral("无法读取"), QStringLiteral("图片"), absolutePath, opening.error);
    struct stat status {};
    if (::fstat(opening.fd.get(), &status) != 0)
        return FileFailure(QStringLiteral("无法读取"), QStringLiteral("图片"), absolutePath, errno);

    const QString uri = ThumbnailUri(absolutePath);
    const QString mtime = QString::number(qint64(status.st_mtim.tv_sec));
    const QString cached = CachedFile(absolutePath, size);
    if (QImage image = ReadCached(cached, uri, mtime, true); !image.isNull())
        return image;
    const QString failure = FailureFile(absolutePath);
    if (!ReadCached(failure, uri, mtime, false).isNull())
        return InvalidPicture(absolutePath);

    QFile file;
    if (!file.open(opening.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return FileFailure(QStringLiteral("无法读取"), QStringLiteral("图片"), absolutePath, EIO, file.errorString());
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && std::int64_t{original.width()} * original.height() > MaxThumbnailSourcePixels)
        return Failure{ThumbnailError::TooLarge,
                       QStringLiteral("内存不足：图片 %1 有 %2×%3 像素，太大，不能做缩略图")
                           .arg(absolutePath)
                           .arg(original.width())
                           .arg(original.height())};
    const int pixels = Pixels(size);
    if (original.isValid() && (original.width() > pixels || original.height() > pixels))
        reader.setScaledSize(original.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::DeviceError)
            return FileFailure(QStringLiteral("无法读取"), QStringLiteral("图片"), absolutePath, EIO,
                               reader.errorString());
        // Recorded so that the next look costs no decoding; a failure to
        // record it costs only that.
        QImage mark(1, 1, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        WritePng(failure, mark, uri, mtime);
        return InvalidPicture(absolutePath);
    }
    // A cache that cannot be written (a full disk, a closed folder) only
    // means the thumbnail is made again next time.
    WritePng(cached, image, uri, mtime);
    return image;
}

} // namespace selvaro
