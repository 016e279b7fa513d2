#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace selvaro::test {

// A small tmpfs of its own, for a real full file system. Mounting needs root
// (CAP_SYS_ADMIN); ok() is false where it cannot be had.
class TmpfsMount
{
public:
    explicit TmpfsMount(qint64 bytes)
    {
        if (!m_folder.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData())
            == 0;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ok() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Fills what room is left with the file `name`, then gives back `spare`
    // bytes of it (whole pages), so that exactly that much room is left.
    bool Fill(const QString& name, qint64 spare = 0) const
    {
        const QByteArray path = QFile::encodeName(filePath(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t written = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
            if (written <= 0)
                break;
            size += written;
        }
        const bool full = errno == ENOSPC;
        const bool trimmed = spare == 0 || ::ftruncate(fd, size > spare ? size - spare : 0) == 0;
        ::close(fd);
        return full && trimmed;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace selvaro::test
