#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace selvaro {

// A picture file made for a movie.
struct NewPicture
{
    QString fileName;  // in the folder it was written to
    QString localPath;
};

// The image as JPEG bytes (QImageWriter, quality 85).
Result<QByteArray> JpegBytes(const QImage& image);

// Writes `bytes` into `folder` as a new file named PictureFileName(baseName,
// 1, 2...): the first name free. A file already there, whoever made it and
// whenever (also while this runs), is never written over: the bytes are
// written and synced under a scratch name in the same folder, which is then
// linked to the new name (or renamed with RENAME_NOREPLACE on file systems
// without hard links); either fails on a name that exists, and the next is
// tried. Nothing is left behind on failure.
Result<NewPicture> WriteNewPicture(const QString& folder, const QString& baseName, QByteArrayView bytes);

// A fingerprint of a picture's bytes (SHA-256), kept instead of the bytes
// to tell later whether the file is still the one written.
QByteArray PictureDigest(QByteArrayView bytes);

// Removes a picture WriteNewPicture made, only while the file still holds
// the bytes of `digest`: one that someone changed since is left alone
// (EEXIST). A file already gone counts as removed.
Status RemoveWrittenPicture(const QString& localPath, const QByteArray& digest);

} // namespace selvaro
