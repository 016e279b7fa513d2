/*
 * Encodes a taken frame as JPEG, places it in the picture folder under a name no existing file
 * holds, and can later remove exactly that file. WriteNewPicture writes and syncs the bytes under
 * a mkostemp scratch name. It then claims successive PictureFileName candidates by hard link or,
 * where links are unsupported, by a non-replacing rename. PictureDigest records the bytes, so that
 * RemoveWrittenPicture can refuse to delete a file changed since.
 */
#include "video/PictureFile.h"

#include "files/SameFileRemoval.h"

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "video/PictureName.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageWriter>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

namespace {

constexpr int JpegQuality = 85;
// Names tried before giving up: 99 pictures of one title are plenty.
constexpr int MaxAttempts = 99;

const QString PictureKind = QStringLiteral("图片");

// The scratch file: removed when it goes unless it was moved into place.
class ScratchFile
{
public:
    // After a successful hard link the scratch name still exists and is unlinked here, leaving the
    // data under the new name; after a rename m_path is cleared, so nothing is removed.
    ~ScratchFile()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    QByteArray m_path;
};

// Whether a link failure means only that this file system has no hard links.
bool noHardLinks(int error)
{
    // EXDEV and EMLINK are counted as well, so any of these switches to renaming instead of
    // failing.
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK
           || error == EXDEV;
}

} // namespace

Result<QByteArray> JpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        return Failure{EINVAL, QStringLiteral("无法把画面编码为 JPEG（%1）").arg(writer.errorString())};
    return bytes;
}

Result<NewPicture> WriteNewPicture(const QString& folder, const QString& baseName, QByteArrayView bytes)
{
    const QByteArray folderBytes = QFile::encodeName(folder);
    ScratchFile scratch;
    // mkostemp replaces the six X characters in place, so m_path then holds the real scratch name
    // the destructor removes.
    scratch.m_path = folderBytes + "/.selvaro-picture-XXXXXX";
    FileDescriptor fd(::mkostemp(scratch.m_path.data(), O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        // Nothing was created, so the destructor must not unlink the template.
        scratch.m_path.clear();
        return FileFailure(QStringLiteral("无法在"), QStringLiteral("图片文件夹"), folder, error,
                           QStringLiteral("中新建文件：%1").arg(ErrnoText(error)));
    }
    // The share's readers, not only the operator, must see it.
    ::fchmod(fd.get(), 0644);
    if (int error = WriteAll(fd.get(), bytes); error != 0)
        return FileFailure(QStringLiteral("无法写入"), PictureKind, folder, error);
    // Synced before any link, so the new name never appears on a file whose data is not yet on
    // disk.
    if (int error = SyncFile(fd.get()); error != 0)
        return FileFailure(QStringLiteral("无法写入"), PictureKind, folder, error);
    if (int error = fd.Close(); error != 0)
        return FileFailure(QStringLiteral("无法写入"), PictureKind, folder, error);

    bool links = true;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const QString name = PictureFileName(baseName, attempt);
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray target = QFile::encodeName(path);
        int error = 0;
        // Once links are found unsupported, every later attempt goes straight to renaming; the
        // attempt whose link failed is retried by rename under the same name.
        if (links) {
            if (::link(scratch.m_path.constData(), target.constData()) == 0) {
                SyncFolder(folderBytes);
                return NewPicture{name, path};
            }
            error = errno;
            // EEXIST only means this name is taken: links stay in use and the next name is tried.
            if (noHardLinks(error) && error != EEXIST)
                links = false;
        }
        if (!links) {
            if (::renameat2(AT_FDCWD, scratch.m_path.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
                scratch.m_path.clear();
                SyncFolder(folderBytes);
                return NewPicture{name, path};
            }
            error = errno;
        }
        // Only a taken name moves on to the next attempt; any other error ends the write.
        if (error != EEXIST)
            return FileFailure(QStringLiteral("无法保存"), PictureKind, path, error);
    }
    // Reached when all 99 names, "name.jpg" through "name (99).jpg", already exist.
    return Failure{EEXIST, QStringLiteral("图片文件夹 “%1” 中 “%2” 这个名字的图片已有 %3 个，没有再新建")
                               .arg(folder, PictureFileName(baseName, 1))
                               .arg(MaxAttempts)};
}

QByteArray PictureDigest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

Status RemoveWrittenPicture(const QString& localPath, const QByteArray& digest)
{
    // Read and removed through one descriptor's file: a file that took the
    // name between the two stays.
    const RegularFileOpening opening = OpenRegularFile(localPath);
    if (!opening.ok()) {
        if (opening.error == ENOENT || opening.error == EINVAL || opening.error == EISDIR)
            return Succeeded(); // gone, or no longer a picture of ours
        return FileFailure(QStringLiteral("无法读取"), PictureKind, localPath, opening.error);
    }
    QByteArray bytes;
    if (const int error = ReadAll(opening.fd.get(), bytes); error != 0)
        return FileFailure(QStringLiteral("无法读取"), PictureKind, localPath, error);
    if (PictureDigest(bytes) != digest)
        return Failure{EEXIST, QStringLiteral("图片 “%1” 在写入之后被改过，没有删除").arg(localPath), FailureNumber::Errno};
    // ESTALE from RemoveIfStillSame is reported like a changed file; ENOENT means the file went in
    // the meantime, which counts as removed.
    if (const int error = RemoveIfStillSame(opening.fd.get(), localPath); error == ESTALE)
        return Failure{EEXIST, QStringLiteral("图片 “%1” 在写入之后被改过，没有删除").arg(localPath), FailureNumber::Errno};
    else if (error != 0 && error != ENOENT)
        return FileFailure(QStringLiteral("无法删除"), PictureKind, localPath, error);
    return Succeeded();
}

} // namespace selvaro
