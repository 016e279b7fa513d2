#pragma once

#include "common/Result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace selvaro {

struct DurableWriteOptions
{
    // How failures name the file to the operator ("设置文件", "图片", "CSV 文件").
    QString fileKind = QStringLiteral("文件");
    // A file already at the path is never replaced: the write fails with
    // EEXIST and leaves it alone. For new files such as exports and backups.
    bool mustNotExist = false;
    // For a file written on the operator's request (an export, a report): the
    // catalog whose own files it may never land on, whatever a flag or a
    // confirmation said (see OwnedTargetFailure). Checked before anything is
    // written and again just before the file takes its name. Empty for the
    // writes of those files themselves (the settings file).
    QString guardedCatalog;
};

// Hands the bytes of a file to the writer, in as many pieces as the producer
// likes; a piece that could not be written comes back as a failure, which
// the producer returns at once.
using ByteSink = std::function<Status(QByteArrayView)>;
using ByteProducer = std::function<Status(const ByteSink&)>;

// Writes `bytes` as the whole content of the file at `path`, or fails and
// leaves the file byte for byte as it was (or missing, as it was).
// - Every write is checked, the file is synced before it takes the old one's
//   place and the folder is synced after; ENOSPC, EDQUOT, EFBIG, EIO... come
//   back as the failure's number, its description names the file (Chinese).
// - The file stays the same file for everyone else: its owner, group, mode
//   and extended attributes stay, every hard link sees the new bytes, and a
//   symbolic link stays a link (the write goes to the file it leads to).
//   Where a new file can carry all that over (one link, owner and group that
//   may be given to it), a new file is written beside it and renamed over
//   it. Otherwise the file is rewritten in place, with a synced copy of the
//   old bytes kept as "NAME.selvaro-old" beside it (or in the operator's
//   data folder when that folder is closed) until the new bytes are synced.
//   A failed in-place write puts the old bytes back; a crash leaves the copy,
//   and later writes refuse (EEXIST, naming the copy) until it is dealt with.
// - Anything but a regular file at the path (a folder, FIFO, socket,
//   device) is refused at once (EISDIR, or EINVAL for the others) and never
//   opened. A file that exists but may not be written fails with EACCES.
// - SIGXFSZ is ignored from the first call on, so that a file-size limit
//   (RLIMIT_FSIZE) fails the write with EFBIG instead of ending the program.
Status WriteFileDurably(const QString& path, QByteArrayView bytes, const DurableWriteOptions& options = {});

// As above, for content made piece by piece (exports of a large catalog):
// `produce` is called once and passes every piece to the sink it is given.
// Its failure stops the write and leaves the old file, and is returned.
Status WriteFileDurably(const QString& path, const ByteProducer& produce, const DurableWriteOptions& options = {});

// Makes a file-size limit fail writes with EFBIG instead of ending the
// program with SIGXFSZ. Programs call it at start, since SQLite's writes to
// the catalog meet the same limit; WriteFileDurably calls it too.
void IgnoreFileSizeLimitSignal();

} // namespace selvaro
