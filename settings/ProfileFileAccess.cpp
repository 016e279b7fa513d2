#include "ProfileFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace selvaro {

namespace {

// The errno of the call that just failed; Qt sometimes fails before any
// system call (a folder where a file should be), leaving it unset.
int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

Failure FileFailure(const char* what, const QString& path, int number)
{
    return Failure{number,
                   QStringLiteral("%1设置文件“%2”：%3")
                       .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path),
                            QString::fromStdString(std::generic_category().message(number)))};
}

} // namespace

Result<std::optional<QByteArray>> LoadProfileFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::optional<QByteArray>{};
    if (info.isDir())
        return FileFailure("无法读取", path, EISDIR);

    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return FileFailure("无法读取", path, ErrnoOr(EIO));
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileFailure("无法读取", path, ErrnoOr(EIO));
    return std::optional<QByteArray>{std::move(bytes)};
}

Status SaveProfileFile(const QString& path, QByteArrayView bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FileFailure("无法写入", path, EISDIR);
    // A read-only file stays as it is even where its folder would let a new
    // file take its place. QSaveFile refuses it too, but with errno left to
    // chance; the operator gets EACCES.
    if (info.exists() && !info.isWritable())
        return FileFailure("无法写入", path, EACCES);

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return FileFailure("无法写入", path, ErrnoOr(EIO));
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const int number = ErrnoOr(EIO);
        file.cancelWriting();
        return FileFailure("无法写入", path, number);
    }
    errno = 0;
    if (!file.commit())
        return FileFailure("无法写入", path, ErrnoOr(EIO));
    return Succeeded();
}

} // namespace selvaro
