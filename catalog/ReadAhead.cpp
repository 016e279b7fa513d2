// A file layer between SQLite and the system's: every call passes through to
// the system's layer, but while reading ahead is on, a page read that misses
// the block held reads the next 256 KB of the file into it.
#include "catalog/ReadAhead.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace selvaro {

namespace {

// A file-control code of this layer's own; SQLite passes codes it does not
// know to the file.
constexpr int ReadAheadControl = 0x53454c56; // "SELV"
// The size of the one block each file holds; a read of at least this many bytes never uses it.
constexpr int BlockBytes = 256 * 1024;

struct AheadFile
{
    // Must stay first, so that the casts in Ahead are valid.
    sqlite3_file base; // first: SQLite sees an AheadFile as a sqlite3_file
    // The system layer's file, in the same storage, RealOffset bytes past the start; set by Open.
    sqlite3_file* real = nullptr;
    // Switched only through ReadAheadControl, by ReadAhead's constructor and destructor.
    bool on = false;
    // Allocated at the first read that needs it and freed when reading ahead is turned off.
    std::unique_ptr<char[]> block;
    sqlite3_int64 blockStart = 0;
    int blockLength = 0; // 0: nothing held
};

AheadFile* Ahead(sqlite3_file* file)
{
    return reinterpret_cast<AheadFile*>(file);
}
sqlite3_file* Real(sqlite3_file* file)
{
    return Ahead(file)->real;
}
// Forgets the held bytes but keeps the memory. Called before every write, truncate, lock change,
// shared-memory call and passed-on file control, so bytes read before the file could have changed
// are never served afterwards.
void Drop(sqlite3_file* file)
{
    Ahead(file)->blockLength = 0;
}

// Closes the system's file only if it was opened, then ends the AheadFile's lifetime, which frees
// the block; the storage itself belongs to SQLite.
int Close(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    const int code = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
    Ahead(file)->~AheadFile();
    return code;
}

// The block that holds [offset, offset + amount), read now if reading ahead
// is on; null where the read should go to the system's layer as it is.
const char* Held(AheadFile& file, sqlite3_int64 offset, int amount)
{
    // The whole range must lie in the block: a block at 4096 of 262144 bytes holds a 4096-byte
    // read at 8192, since 12288 is at most 266240.
    const auto holds = [&] {
        return file.blockLength > 0 && offset >= file.blockStart
            && offset + amount <= file.blockStart + file.blockLength;
    };
    if (holds())
        return file.block.get() + (offset - file.blockStart);
    if (!file.on || amount >= BlockBytes)
        return nullptr;
    sqlite3_int64 size = 0;
    // A read reaching past the end of the file goes to the system layer, which reports the short
    // read itself.
    if (file.real->pMethods->xFileSize(file.real, &size) != SQLITE_OK || offset + amount > size)
        return nullptr;
    // The block stops at the end of the file: in a 100000-byte file a block read at 4096 is 95904
    // bytes.
    const int length = int(std::min<sqlite3_int64>(BlockBytes, size - offset));
    // Allocated without throwing: when memory runs out the read simply goes to the system layer.
    if (!file.block)
        file.block.reset(new (std::nothrow) char[BlockBytes]);
    if (!file.block)
        return nullptr;
    // Emptied before reading, so that a failed read leaves no stale block marked as held.
    file.blockLength = 0;
    if (file.real->pMethods->xRead(file.real, file.block.get(), length, offset) != SQLITE_OK)
        return nullptr; // read again as asked, to report what went wrong
    file.blockStart = offset;
    file.blockLength = length;
    return file.block.get();
}

// A read the block holds is copied out of it; any other read goes to the system layer unchanged.
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    if (const char* held = Held(*Ahead(file), offset, amount)) {
        std::memcpy(buffer, held, std::size_t(amount));
        return SQLITE_OK;
    }
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    Drop(file);
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    Drop(file);
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags)
{
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level)
{
    Drop(file);
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level)
{
    Drop(file);
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), reserved);
}
// This layer's own code switches reading ahead; either way the held block is dropped, and turning
// it off also frees the memory. Every other code passes through after dropping the block.
int FileControl(sqlite3_file* file, int code, void* argument)
{
    if (code == ReadAheadControl) {
        AheadFile& ahead = *Ahead(file);
        ahead.on = *static_cast<const bool*>(argument);
        ahead.blockLength = 0;
        if (!ahead.on)
            ahead.block.reset();
        return SQLITE_OK;
    }
    Drop(file);
    return Real(file)->pMethods->xFileControl(Real(file), code, argument);
}
int SectorSize(sqlite3_file* file)
{
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file)
{
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    Drop(file);
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    Drop(file);
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file)
{
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    Drop(file);
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages)
{
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, pages);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Version 3, as the system's layer on Linux: shared memory for WAL, and
// memory mapping where SQLite is asked for it.
const sqlite3_io_methods AheadMethods = {
    3,         Close,      Read,   Write,   Truncate,   Sync,     FileSize, Lock, Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch,
};

sqlite3_vfs* System(sqlite3_vfs* layer)
{
    return static_cast<sqlite3_vfs*>(layer->pAppData);
}

// AheadFile's size rounded up to a multiple of max_align_t's alignment, so the system's file
// placed after it is aligned; a 72-byte AheadFile with 16-byte alignment would give 80.
constexpr std::size_t RealOffset = (sizeof(AheadFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t)
    * alignof(std::max_align_t);

// Builds the AheadFile in SQLite's storage, whose size szOsFile makes room for both structures,
// and opens the system's file behind it.
int Open(sqlite3_vfs* layer, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    AheadFile* ahead = new (file) AheadFile;
    ahead->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset);
    ahead->real->pMethods = nullptr;
    const int code = System(layer)->xOpen(System(layer), name, ahead->real, flags, outFlags);
    // A file the system did not open, or one whose methods are older than version 3, which
    // AheadMethods claims, is undone; a null pMethods tells SQLite not to call Close. A code of
    // SQLITE_OK is turned into SQLITE_CANTOPEN.
    if (ahead->real->pMethods == nullptr || ahead->real->pMethods->iVersion < 3) {
        // Nothing to close, or a layer this one cannot stand for.
        if (ahead->real->pMethods != nullptr)
            ahead->real->pMethods->xClose(ahead->real);
        ahead->~AheadFile();
        file->pMethods = nullptr;
        return code != SQLITE_OK ? code : SQLITE_CANTOPEN;
    }
    ahead->base.pMethods = &AheadMethods;
    return code;
}

// The layer's other calls go straight to the default layer found when it was registered.
int Delete(sqlite3_vfs* layer, const char* name, int syncDir)
{
    return System(layer)->xDelete(System(layer), name, syncDir);
}
int Access(sqlite3_vfs* layer, const char* name, int flags, int* result)
{
    return System(layer)->xAccess(System(layer), name, flags, result);
}
int FullPathname(sqlite3_vfs* layer, const char* name, int size, char* out)
{
    return System(layer)->xFullPathname(System(layer), name, size, out);
}
void* DlOpen(sqlite3_vfs* layer, const char* name)
{
    return System(layer)->xDlOpen(System(layer), name);
}
void DlError(sqlite3_vfs* layer, int size, char* message)
{
    System(layer)->xDlError(System(layer), size, message);
}
void (*DlSym(sqlite3_vfs* layer, void* library, const char* symbol))(void)
{
    return System(layer)->xDlSym(System(layer), library, symbol);
}
void DlClose(sqlite3_vfs* layer, void* library)
{
    System(layer)->xDlClose(System(layer), library);
}
int Randomness(sqlite3_vfs* layer, int size, char* out)
{
    return System(layer)->xRandomness(System(layer), size, out);
}
int Sleep(sqlite3_vfs* layer, int microseconds)
{
    return System(layer)->xSleep(System(layer), microseconds);
}
int CurrentTime(sqlite3_vfs* layer, double* now)
{
    return System(layer)->xCurrentTime(System(layer), now);
}
int GetLastError(sqlite3_vfs* layer, int size, char* message)
{
    return System(layer)->xGetLastError(System(layer), size, message);
}
int CurrentTimeInt64(sqlite3_vfs* layer, sqlite3_int64* now)
{
    return System(layer)->xCurrentTimeInt64(System(layer), now);
}

} // namespace

// Registers the layer once, even when called from several threads, and not as the default, so only
// connections that name it, as openCatalogFile does, pass through it.
const char* ReadAheadLayerName()
{
    static constexpr char Name[] = "selvaro-read-ahead";
    static sqlite3_vfs layer;
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        // Version 2 ends with CurrentTimeInt64; the later system-call hooks are not offered.
        layer.iVersion = 2;
        layer.szOsFile = int(RealOffset) + system->szOsFile;
        layer.mxPathname = system->mxPathname;
        layer.zName = Name;
        layer.pAppData = system;
        layer.xOpen = Open;
        layer.xDelete = Delete;
        layer.xAccess = Access;
        layer.xFullPathname = FullPathname;
        layer.xDlOpen = DlOpen;
        layer.xDlError = DlError;
        layer.xDlSym = DlSym;
        layer.xDlClose = DlClose;
        layer.xRandomness = Randomness;
        layer.xSleep = Sleep;
        layer.xCurrentTime = CurrentTime;
        layer.xGetLastError = GetLastError;
        layer.xCurrentTimeInt64 = CurrentTimeInt64;
        sqlite3_vfs_register(&layer, 0);
    });
    return Name;
}

// Reading ahead is on for the main database file while this object lives and off again, with its
// block freed, when it is destroyed; the result codes are not checked.
ReadAhead::ReadAhead(sqlite3* handle) : m_handle(handle)
{
    bool on = true;
    sqlite3_file_control(m_handle, "main", ReadAheadControl, &on);
}

ReadAhead::~ReadAhead()
{
    bool on = false;
    sqlite3_file_control(m_handle, "main", ReadAheadControl, &on);
}

} // namespace selvaro
