#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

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

// One name of a folder listing, kept in the listing's bytes.
struct FolderEntry
{
    quint32 offset = 0; // where the name starts in FolderListing::names
    quint32 size = 0;   // its length in bytes
    EntryKind kind = EntryKind::Unknown; // Unknown for links and where the file system does not say
};

// A folder's names as the file system spells them (bytes, not decoded): a
// folder of 100,000 files costs little more than its names.
struct FolderListing
{
    int error = 0; // errno when the folder could not be read
    QByteArray names; // every name, one after another
    std::vector<FolderEntry> entries;

    void Add(QByteArrayView name, EntryKind kind);
    QByteArrayView Name(const FolderEntry& entry) const { return QByteArrayView(names.constData() + entry.offset, entry.size); }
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

    // Up to `size` bytes from the start of the file `name` in `folder`. The
    // open never blocks, and anything but a regular file is refused without
    // reading. With `listedAsFile` the folder's listing has just said it is a
    // regular file, and that stands for the check once it is open: the picture
    // reads are most of a check's time. A file swapped for a pipe in between
    // still cannot stop the check, as nothing here waits.
    virtual FileHeader ReadHeader(const QString& folder, QStringView name, int size, bool listedAsFile) = 0;
};

// `name` in the bytes a file system call takes (as QFile::encodeName gives
// them), without a heap allocation for ordinary names.
class EncodedName
{
public:
    explicit EncodedName(QStringView name);
    QByteArrayView View() const { return QByteArrayView(m_bytes.constData(), m_bytes.size() - 1); }
    const char* Terminated() const { return m_bytes.constData(); }

private:
    QVarLengthArray<char, 256> m_bytes; // NUL-terminated
};

// This machine's file system.
std::shared_ptr<FileSystem> SystemFileSystem();

} // namespace selvaro
