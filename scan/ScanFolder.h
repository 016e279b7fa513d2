#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <vector>

namespace selvaro {

// One name in a folder, its kind settled (links followed).
struct ScanEntry
{
    enum class Kind { File, Folder, Special, Broken };
    QByteArray name; // as the file system spells it, not decoded
    Kind kind = Kind::Broken;
    mode_t mode = 0; // for Special
    int error = 0;   // for Broken: why following it failed (ELOOP, ENOENT...)
    bool videoCd = false; // for File: a .dat that is a Video CD track, by its first bytes
    // For a symbolic link that leads somewhere: the real path it leads to,
    // read with the listing (so under the same watch).
    QByteArray linkTarget;
};

// A folder's listing, read without opening any of its files.
struct ScanListing
{
    int error = 0; // errno when the folder could not be read
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray real; // the folder's real path, links resolved
    std::vector<ScanEntry> entries;
};

ScanListing ReadScanFolder(const QString& folder);

// The modification date of `path`, yyyy-MM-dd in local time; empty when it
// cannot be read.
QString ModificationDate(const QString& path);

} // namespace selvaro
