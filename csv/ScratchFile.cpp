/*
 * Writes a file under a hidden, unique name in its destination's folder, then moves it into place
 * on commit. create() opens the scratch file exclusively, write() appends every byte, and commit()
 * syncs, closes, renames and then syncs the folder. The destructor closes any descriptor still
 * open and deletes the scratch file unless commit() has cleared its name, so an object dropped
 * before commit leaves nothing behind. Messages name the destination, not the scratch file.
 */
#include "ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace selvaro {

ScratchFile::ScratchFile(QString destination, QString scratch, int fd)
    : m_destination(std::move(destination)), m_scratch(std::move(scratch)), m_fd(fd)
{
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : m_destination(std::move(other.m_destination)), m_scratch(std::move(other.m_scratch)), m_fd(other.m_fd)
{
    // The moved-from object neither closes the descriptor nor unlinks the file in its destructor.
    other.m_fd = -1;
    other.m_scratch.clear();
}

ScratchFile::~ScratchFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // m_scratch is empty after a successful commit or a move, so only a file that never reached
    // its destination is unlinked.
    if (!m_scratch.isEmpty())
        ::unlink(QFile::encodeName(m_scratch).constData());
}

Failure ScratchFile::failure(int error, const QString& what) const
{
    return Failure{error, QStringLiteral("无法%1 “%2”（%3）")
                              .arg(what, m_destination, QString::fromLocal8Bit(std::strerror(error)))};
}

Result<ScratchFile> ScratchFile::create(const QString& destination)
{
    const QFileInfo info(destination);
    // The scratch file is a dot, the destination's name, the first 12 hex digits of a UUID and
    // .tmp. It sits in the same folder, so the rename never crosses file systems.
    const QString scratch = info.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp").arg(
        info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    // Created new, never through an existing name; the usual permissions.
    const int fd = ::open(QFile::encodeName(scratch).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        return Failure{error, QStringLiteral("无法在 “%1” 中写入文件（%2）")
                                  .arg(info.absolutePath(), QString::fromLocal8Bit(std::strerror(error)))};
    }
    return ScratchFile(info.absoluteFilePath(), scratch, fd);
}

Status ScratchFile::write(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    // ::write may write fewer bytes than asked, so the loop advances by what was written; EINTR
    // retries the same bytes.
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno, QStringLiteral("写入"));
        }
        data += written;
        left -= written;
    }
    return Succeeded();
}

Status ScratchFile::commit(bool replace)
{
    // The data reaches disk before the name points at it.
    if (::fsync(m_fd) != 0)
        return failure(errno, QStringLiteral("写入"));
    if (::close(m_fd) != 0) {
        // The descriptor is marked closed even when close fails, so the destructor does not close
        // it again.
        m_fd = -1;
        return failure(errno, QStringLiteral("写入"));
    }
    m_fd = -1;
    const QByteArray from = QFile::encodeName(m_scratch);
    const QByteArray to = QFile::encodeName(m_destination);
    // rename replaces an existing destination in one step; renameat2 with RENAME_NOREPLACE fails
    // with EEXIST instead.
    int moved = replace ? ::rename(from.constData(), to.constData())
                        : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // link also fails with EEXIST on an existing name. Once it succeeds, the scratch name is
    // removed and the file keeps only the destination name.
    if (moved != 0 && !replace && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // No such rename on this file system: a hard link never replaces either.
        moved = ::link(from.constData(), to.constData());
        if (moved == 0)
            ::unlink(from.constData());
    }
    if (moved != 0) {
        // The scratch file keeps its name here, so the destructor removes it.
        if (errno == EEXIST)
            return Failure{EEXIST, QStringLiteral("文件 “%1” 已存在，没有覆盖").arg(m_destination)};
        return failure(errno, QStringLiteral("保存"));
    }
    // The scratch name no longer belongs to this file, so the destructor must not unlink it.
    m_scratch.clear();
    // The new name itself must survive a power cut.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_destination).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is ignored; the file is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return Succeeded();
}

} // namespace selvaro
