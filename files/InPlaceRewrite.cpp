#include "files/InPlaceRewrite.h"

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "files/RenameKeeping.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvaro {

namespace {

const QString Writing = QStringLiteral("无法写入");

// Where the copy of the old bytes may go: beside the file, or, when its
// folder is closed to us (a folder of the media server's), in the operator's
// own data folder under a name that tells which file it copies.
QStringList copyPlaces(const QString& target)
{
    QStringList places{target + QStringLiteral(".selvaro-old")};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(target), QCryptographicHash::Sha1).toHex();
        places.append(QStringLiteral("%1/selvaro/%2.%3.selvaro-old")
                          .arg(data, QFileInfo(target).fileName(), QString::fromLatin1(hash.left(12))));
    }
    return places;
}

bool folderClosed(int number)
{
    return number == EACCES || number == EPERM || number == EROFS || number == ENOENT;
}

class OldBytesCopy
{
public:
    OldBytesCopy() = default;
    OldBytesCopy(const OldBytesCopy&) = delete;
    OldBytesCopy& operator=(const OldBytesCopy&) = delete;

    // Keeps `old` in a synced copy; the failure names the copy and `shownPath`.
    Status Keep(const QString& shownPath, const QString& target, const QByteArray& old, const QString& kind)
    {
        const QStringList places = copyPlaces(target);
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QString& place = places[i];
            const bool last = i + 1 == places.size();
            if (i > 0)
                QDir().mkpath(QFileInfo(place).path());
            const int failed = Write(place, old);
            if (failed == 0) {
                m_path = place;
                return Succeeded();
            }
            if (failed == EEXIST) {
                // A copy left by an interrupted write. When it holds what the
                // file holds now it is a copy of these bytes already.
                const Result<std::optional<QByteArray>> left = ReadRegularFile(place, kind);
                if (left.ok() && left.value() && *left.value() == old) {
                    m_path = place;
                    return Succeeded();
                }
                return FileFailure(Writing, kind, shownPath, EEXIST,
                                   QStringLiteral("上次的写入没有完成，原内容的副本“%1”还在；请核对后移走它")
                                       .arg(QDir::toNativeSeparators(place)));
            }
            if (!folderClosed(failed) || last)
                return FileFailure(Writing, kind, shownPath, failed,
                                   QStringLiteral("无法保存原内容的副本“%1”：%2")
                                       .arg(QDir::toNativeSeparators(place), ErrnoText(failed)));
        }
        return FileFailure(Writing, kind, shownPath, EACCES);
    }

    // 0 or the errno of removing the copy once the new bytes are synced.
    int Remove()
    {
        if (m_path.isEmpty())
            return 0;
        const QByteArray name = QFile::encodeName(m_path);
        m_path.clear();
        if (::unlink(name.constData()) != 0)
            return errno;
        return SyncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(name)).path()));
    }

    const QString& path() const { return m_path; }

private:
    // The copy is written under a scratch name and only then given its
    // own, so that a copy found later is always whole.
    static int Write(const QString& place, const QByteArray& old)
    {
        const QByteArray name = QFile::encodeName(place);
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0)
            return EEXIST;
        const QByteArray part = name + ".part";
        FileDescriptor fd(::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid())
            return errno;
        int failed = WriteAll(fd.get(), old);
        if (failed == 0)
            failed = SyncFile(fd.get());
        if (failed == 0)
            failed = fd.Close();
        if (failed == 0)
            failed = RenameKeeping(part, name);
        if (failed != 0) {
            ::unlink(part.constData());
            return failed;
        }
        return SyncFolder(QFile::encodeName(QFileInfo(place).path()));
    }

    QString m_path;
};

// Puts the old bytes back after a failed rewrite: they fit where they were,
// so this needs no new room on the disk.
int restore(int fd, const QByteArray& old)
{
    if (const int failed = WriteAllAt(fd, old, 0); failed != 0)
        return failed;
    if (::ftruncate(fd, static_cast<off_t>(old.size())) != 0)
        return errno;
    return SyncFile(fd);
}

} // namespace

Status RewriteInPlace(const QString& shownPath, const QString& target, const ByteProducer& produce,
                      const DurableWriteOptions& options)
{
    const QString& kind = options.fileKind;
    const QByteArray name = QFile::encodeName(target);
    FileDescriptor fd(::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return FileFailure(Writing, kind, shownPath, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return FileFailure(Writing, kind, shownPath, errno);
    if (!S_ISREG(info.st_mode))
        return FileFailure(Writing, kind, shownPath, EINVAL, QStringLiteral("这不是普通文件"));

    QByteArray old;
    if (const int failed = ReadAll(fd.get(), old); failed != 0)
        return FileFailure(Writing, kind, shownPath, failed);
    OldBytesCopy copy;
    if (Status kept = copy.Keep(shownPath, target, old, kind); !kept)
        return kept;

    off_t written = 0;
    const ByteSink sink = [&](QByteArrayView piece) -> Status {
        if (const int failed = WriteAllAt(fd.get(), piece, written); failed != 0)
            return FileFailure(Writing, kind, shownPath, failed);
        written += piece.size();
        return Succeeded();
    };
    Status status = produce(sink);
    if (status.ok() && ::ftruncate(fd.get(), written) != 0)
        status = FileFailure(Writing, kind, shownPath, errno);
    if (status.ok()) {
        if (const int failed = SyncFile(fd.get()); failed != 0)
            status = FileFailure(Writing, kind, shownPath, failed);
    }

    if (!status.ok()) {
        if (restore(fd.get(), old) != 0) {
            const Failure& failure = status.failure();
            return Failure{failure.number, failure.description
                                               + QStringLiteral("；原内容保存在“%1”")
                                                     .arg(QDir::toNativeSeparators(copy.path()))};
        }
        (void)copy.Remove();
        return status;
    }
    if (const int failed = fd.Close(); failed != 0)
        return FileFailure(Writing, kind, shownPath, failed);
    // The new bytes are on the disk; a copy that cannot be removed is only
    // clutter, but the next write would stop at it, so it is reported.
    if (const int failed = copy.Remove(); failed != 0)
        return FileFailure(Writing, kind, shownPath, failed, QStringLiteral("已写入，但无法删除原内容的副本：%1").arg(ErrnoText(failed)));
    return Succeeded();
}

} // namespace selvaro
