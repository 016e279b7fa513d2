/*
 * Connects the profile file to the shared file helpers: reads go through ReadRegularFile and saves
 * through WriteFileDurably, both labelled with one file kind for their messages.
 */
#include "settings/ProfileFileAccess.h"

#include "files/DurableFile.h"
#include "files/RegularFile.h"

namespace selvaro {

namespace {

const QString Kind = QStringLiteral("设置文件");

} // namespace

Result<std::optional<QByteArray>> LoadProfileFile(const QString& path)
{
    return ReadRegularFile(path, Kind);
}

Status SaveProfileFile(const QString& path, QByteArrayView bytes)
{
    DurableWriteOptions options;
    options.fileKind = Kind;
    return WriteFileDurably(path, bytes, options);
}

} // namespace selvaro
