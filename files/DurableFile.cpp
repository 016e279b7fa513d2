#include "files/DurableFile.h"

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/InPlaceRewrite.h"
#include "files/OwnedFiles.h"
#include "files/RegularFile.h"
#include "files/RenameKeeping.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace selvaro {

namespace {

const QString Writing = QStringLiteral("无法写入");

// The file a chain of symbolic links at `path` leads to (the path itself when
// it is no link). The write goes there, so every link stays a link; a link
// to nothing makes its file.
Result<QString> followLinks(const QString& path, const QString& kind)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return FileFailure(Writing, kind, path, errno);
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current = next.startsWith(u'/') ? next : QFileInfo(current).path() + u'/' + next;
    }
    return FileFailure(Writing, kind, path, ELOOP);
}

// Extended attributes (an access control list, say) that a new file would
// not carry over. The security label every file has on some systems is
// given to a new file by its folder as well.
bool hasExtendedAttributes(const QByteArray& name)
{
    const ssize_t size = ::llistxattr(name.constData(), nullptr, 0);
    if (size <= 0)
        return false;
    QByteArray names(size, Qt::Uninitialized);
    const ssize_t got = ::llistxattr(name.constData(), names.data(), static_cast<size_t>(names.size()));
    if (got < 0)
        return true;
    names.truncate(got);
    for (const QByteArray& attribute : names.split('\0')) {
        if (!attribute.isEmpty() && attribute != "security.selinux")
            return true;
    }
    return false;
}

// A scratch file beside the target, removed unless it took the target's place.
class ScratchFile
{
public:
    ScratchFile() = default;
    ~ScratchFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // 0 or the errno of creating it; `mode` as open(2) takes it.
    int Create(const QByteArray& folder, const QByteArray& base, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = folder + "/." + base + ".selvaro-"
                + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            fd = FileDescriptor(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd.valid()) {
                m_name = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    const QByteArray& name() const { return m_name; }
    void Release() { m_name.clear(); }

    FileDescriptor fd;

private:
    QByteArray m_name;
};

// Gives the scratch file the existing file's owner, group and mode. False
// when the system does not let us (another user's file, a group we are not
// in): then only an in-place rewrite keeps them.
std::optional<int> carryOverOwnership(int fd, const struct stat& existing)
{
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return errno;
    if ((mine.st_uid != existing.st_uid || mine.st_gid != existing.st_gid)
        && ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        return errno == EPERM ? std::nullopt : std::optional<int>(errno);
    const mode_t mode = existing.st_mode & 07777;
    if (::fchmod(fd, mode) != 0)
        return errno == EPERM ? std::nullopt : std::optional<int>(errno);
    // A set-group-ID bit the system dropped on the way counts as not kept.
    if (::fstat(fd, &mine) != 0)
        return errno;
    if (mine.st_uid != existing.st_uid || mine.st_gid != existing.st_gid || (mine.st_mode & 07777) != mode)
        return std::nullopt;
    return 0;
}

// Writes a new file beside the target and renames it into place. No value
// when the new file could not carry the existing one's owner, group and mode
// (or the folder takes no new file): the caller rewrites in place instead.
std::optional<Status> writeBeside(const QString& shownPath, const QString& target, const struct stat* existing,
                                  const ByteProducer& produce, const DurableWriteOptions& options)
{
    const QString& kind = options.fileKind;
    const auto failure = [&](int number) { return std::optional<Status>(FileFailure(Writing, kind, shownPath, number)); };
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray name = QFile::encodeName(target);

    ScratchFile scratch;
    // A new file gets what open(2) gives any new file (0666 less the umask).
    if (const int failed = scratch.Create(folder, QFile::encodeName(info.fileName()), existing ? 0600 : 0666);
        failed != 0) {
        if (existing && (failed == EACCES || failed == EPERM))
            return std::nullopt;
        return failure(failed);
    }
    if (existing) {
        const std::optional<int> carried = carryOverOwnership(scratch.fd.get(), *existing);
        if (!carried)
            return std::nullopt;
        if (*carried != 0)
            return failure(*carried);
    }

    const ByteSink sink = [&](QByteArrayView piece) -> Status {
        if (const int failed = WriteAll(scratch.fd.get(), piece); failed != 0)
            return FileFailure(Writing, kind, shownPath, failed);
        return Succeeded();
    };
    if (Status produced = produce(sink); !produced)
        return produced;
    if (const int failed = SyncFile(scratch.fd.get()); failed != 0)
        return failure(failed);
    if (const int failed = scratch.fd.Close(); failed != 0)
        return failure(failed);

    if (!options.guardedCatalog.isEmpty()) {
        // A long export: the target may have become one of them meanwhile.
        if (std::optional<Failure> owned = OwnedTargetFailure(shownPath, options.guardedCatalog, kind))
            return std::optional<Status>(*owned);
    }
    if (existing) {
        if (::rename(scratch.name().constData(), name.constData()) != 0)
            return failure(errno);
    } else if (const int failed = RenameKeeping(scratch.name(), name); failed != 0) {
        return failure(failed);
    }
    scratch.Release();
    if (const int failed = SyncFolder(folder); failed != 0)
        return failure(failed);
    return Succeeded();
}

} // namespace

void IgnoreFileSizeLimitSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Only the default, which ends the program; a handler of the
        // program's own stays.
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

Status WriteFileDurably(const QString& path, QByteArrayView bytes, const DurableWriteOptions& options)
{
    return WriteFileDurably(path, [bytes](const ByteSink& sink) { return sink(bytes); }, options);
}

Status WriteFileDurably(const QString& path, const ByteProducer& produce, const DurableWriteOptions& options)
{
    IgnoreFileSizeLimitSignal();
    const QString& kind = options.fileKind;
    if (!options.guardedCatalog.isEmpty()) {
        if (std::optional<Failure> owned = OwnedTargetFailure(path, options.guardedCatalog, kind))
            return *owned;
    }
    const Result<QString> followed = followLinks(path, kind);
    if (!followed)
        return followed.failure();
    const QString& target = followed.value();
    const QByteArray name = QFile::encodeName(target);

    struct stat existing {};
    if (::lstat(name.constData(), &existing) != 0) {
        if (errno != ENOENT)
            return FileFailure(Writing, kind, path, errno);
        return writeBeside(path, target, nullptr, produce, options).value();
    }
    if (std::optional<Failure> refused = NotRegularFileFailure(existing.st_mode, path, kind, Writing))
        return *refused;
    if (options.mustNotExist)
        return FileFailure(Writing, kind, path, EEXIST);
    // A file we may not write stays as it is, even where its folder would
    // let a new file take its place.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return FileFailure(Writing, kind, path, errno);

    if (existing.st_nlink == 1 && !hasExtendedAttributes(name)) {
        if (std::optional<Status> replaced = writeBeside(path, target, &existing, produce, options))
            return *replaced;
    }
    return RewriteInPlace(path, target, produce, options);
}

} // namespace selvaro
