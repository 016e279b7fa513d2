#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace selvaro {

// What a name in a folder is.
enum class EntryKind {
    Unknown, // the call failed (see the error), or the listing does not say
    Absent,
    File,    // a regular file
    Folder,
    Special, // a pipe, socket or device
};

struct EntryStatus
{
    EntryKind kind = EntryKind::Unknown;
    int error = 0; // errno when the call failed
};

struct FolderEntry
{
    QString name;
    EntryKind kind = EntryKind::Unknown; // Unknown for links and where the file system does not say
};

struct FolderListing
{
    int error = 0; // errno when the folder could not be read
    std::vector<FolderEntry> entries;
};

struct FileHeader
{
    int error = 0;        // errno when the file could not be opened or read
    bool regular = true;  // false: not a regular file, nothing was read
    QByteArray bytes;     // the first bytes asked for, fewer for a short file
};

// Every file-system call of the check goes through here, so that a test can
// make one slow or hang. A call that hangs stays on its thread and is never
// waited on; meanwhile other threads keep calling, so an implementation must
// be safe to call from several threads at once.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // The entry at `path`, following links.
    virtual EntryStatus Status(const QString& path) = 0;

    // Whether `folder` can be read, and with `wantEntries` its names.
    virtual FolderListing List(const QString& folder, bool wantEntries) = 0;

    // Up to `size` bytes from the start of the file at `path`. Anything but a
    // regular file is refused without reading, and the open never blocks.
    virtual FileHeader ReadHeader(const QString& path, int size) = 0;
};

// This machine's file system.
std::shared_ptr<FileSystem> SystemFileSystem();

} // namespace selvaro
