#pragma once

#include <QByteArrayView>
#include <QString>

namespace selvaro {

// Video CD tracks, as old Chinese collections keep them: MPEGAV/AVSEQ01.DAT on
// a copied disc, or a track copied out and named (功夫.dat). A .dat file is a
// movie only when its first bytes say so (a RIFF file of form CDXA): the
// suffix alone names all kinds of data.

// Whether `name` ends in .dat, any case.
bool HasVideoCdSuffix(QByteArrayView name);

// Whether `head`, a file's first bytes, begins as a Video CD track does.
bool IsVideoCdHeader(QByteArrayView head);

// Whether the regular file `name` in the open folder `folderFd` is a Video CD
// track, by its first bytes. Opened without waiting (a FIFO never stops it).
bool IsVideoCdTrack(int folderFd, const char* name);

// The folder whose name names the movies in `folderPath`: the folder itself,
// or the disc's folder above a Video CD's MPEGAV.
QString NamingFolder(const QString& folderPath);

} // namespace selvaro
