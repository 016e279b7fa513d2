// selvaro-access-reader: reads one table of an Access file with mdbtools and
// writes it to its parent as frames (see ReaderFrames.h). It runs as a child
// process so that a malformed file that crashes mdbtools 1.0 takes only this
// process down, never the window.
//
//   selvaro-access-reader [--jet3-charset NAME|header] [--table NAME] FILE
//   selvaro-access-reader --list FILE
#include "access/AccessHeader.h"
#include "access/ReaderFrames.h"

// mdbtools.h 1.0 uses glib and iconv without including them first.
#include <glib.h>
#include <iconv.h>
extern "C" {
#include <mdbtools.h>
}

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace selvaro;

// Room for one value. Long synopses (5,000 characters of Chinese are 15 KB of
// UTF-8) need far more than mdbtools' default of 16 KB allows; a value that
// still fills it is refused rather than cut short.
constexpr std::size_t BindSize = 1 << 20;
// Whether a value read into `bind` bytes may have been cut short. mdbtools
// converts text into the buffer whole characters at a time and stops before
// a character that does not fit, so a value cut short can end up to three
// bytes (a UTF-8 character less one) before the buffer's last byte.
bool fills(std::size_t length, std::size_t bind)
{
    return length + 4 >= bind;
}

// mdbtools makes a fresh buffer of the bind size for every text it reads. A
// row is read with this much room first and read again with the whole room
// only when one of its values fills it: a buffer of 1 MiB for every value
// made imports many times slower where each is mapped anew (under the
// address sanitizer, and wherever the allocator maps big blocks itself).
// SELVARO_ACCESS_FIRST_BIND_SIZE sets it for tests of the second reading.
std::size_t firstBindSize()
{
    constexpr std::size_t Default = 1 << 16;
    const char* set = std::getenv("SELVARO_ACCESS_FIRST_BIND_SIZE");
    if (set == nullptr)
        return Default;
    char* end = nullptr;
    const unsigned long long size = std::strtoull(set, &end, 10);
    return end != set && *end == '\0' && size >= 256 && size <= BindSize ? std::size_t(size) : Default;
}

void writeNumber(std::uint32_t n)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

void writeText(std::string_view text)
{
    writeNumber(static_cast<std::uint32_t>(text.size()));
    // An empty view may hold no pointer at all, and fwrite must be given one.
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeTag(char tag)
{
    std::fputc(tag, stdout);
}

[[noreturn]] void fail(frames::ErrorKind kind, std::string_view detail = {}, int code = 0)
{
    writeTag(frames::Error);
    writeNumber(static_cast<std::uint32_t>(kind));
    writeNumber(static_cast<std::uint32_t>(code));
    writeText(detail);
    std::fflush(stdout);
    std::exit(1);
}

struct CloseMdb
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTable
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

std::vector<MdbCatalogEntry*> userTables(MdbHandle* mdb)
{
    std::vector<MdbCatalogEntry*> tables;
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        fail(frames::ErrorKind::Unreadable, "catalog");
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            tables.push_back(entry);
    }
    return tables;
}

void writeTables(const std::vector<MdbCatalogEntry*>& tables)
{
    writeTag(frames::Tables);
    writeNumber(static_cast<std::uint32_t>(tables.size()));
    for (const MdbCatalogEntry* entry : tables)
        writeText(entry->object_name);
}

// Jet4 and newer keep text as UTF-16; mdbtools 1.0 converts it as UCS-2,
// which turns every character outside the Basic Multilingual Plane into "??".
// Converting from UTF-16LE keeps surrogate pairs together.
void convertFromUtf16(MdbHandle* mdb)
{
    const iconv_t in = iconv_open("UTF-8", "UTF-16LE");
    const iconv_t out = iconv_open("UTF-16LE", "UTF-8");
    if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1))
        fail(frames::ErrorKind::Conversion, "UTF-16LE");
    iconv_close(mdb->iconv_in);
    iconv_close(mdb->iconv_out);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
}

void writeRows(MdbCatalogEntry* entry)
{
    std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(entry));
    if (!table)
        fail(frames::ErrorKind::Unreadable, entry->object_name);
    if (!mdb_read_columns(table.get()))
        fail(frames::ErrorKind::Unreadable, entry->object_name);
    mdb_rewind_table(table.get());

    const unsigned int count = table->num_cols;
    std::vector<std::unique_ptr<char[]>> values(count);
    std::vector<int> lengths(count, 0);
    std::vector<bool> isDate(count, false);
    writeTag(frames::Columns);
    writeNumber(count);
    for (unsigned int i = 0; i < count; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        writeText(column->name);
        isDate[i] = column->col_type == MDB_DATETIME;
        values[i] = std::make_unique<char[]>(BindSize);
        mdb_bind_column(table.get(), static_cast<int>(i) + 1, values[i].get(), &lengths[i]);
    }
    writeNumber(table->num_rows);

    MdbHandle* mdb = entry->mdb;
    const std::size_t firstBind = firstBindSize();
    mdb_set_bind_size(mdb, firstBind);
    const auto anyFull = [&](std::size_t bind) {
        for (unsigned int i = 0; i < count; ++i)
            if (lengths[i] > 0 && fills(std::size_t(lengths[i]), bind))
                return true;
        return false;
    };
    std::uint32_t rows = 0;
    while (mdb_fetch_row(table.get())) {
        if (firstBind < BindSize && anyFull(firstBind)) {
            // The row fetched is still on the page mdbtools holds, just
            // before its place in that page.
            mdb_set_bind_size(mdb, BindSize);
            const int again = mdb_read_row(table.get(), table->cur_row - 1);
            mdb_set_bind_size(mdb, firstBind);
            if (!again)
                fail(frames::ErrorKind::Unreadable, "row " + std::to_string(rows + 1));
        }
        writeTag(frames::Row);
        for (unsigned int i = 0; i < count; ++i) {
            // mdbtools 1.0 reports NULL and the empty text alike, as length 0.
            if (lengths[i] <= 0) {
                writeNumber(frames::NullLength);
                continue;
            }
            std::string_view value(values[i].get(), static_cast<std::size_t>(lengths[i]));
            if (fills(value.size(), BindSize))
                fail(frames::ErrorKind::Unreadable,
                     "row " + std::to_string(rows + 1) + ": value of " + std::to_string(value.size()) + " bytes");
            // A date without its time of day reads as the catalog writes dates.
            if (isDate[i] && value.size() == 19 && value.substr(10) == " 00:00:00")
                value = value.substr(0, 10);
            writeText(value);
        }
        ++rows;
    }
    writeTag(frames::End);
    writeNumber(rows);
}

} // namespace

int main(int argc, char* argv[])
{
    std::string charset = "GB18030";
    std::string tableName = "mov";
    bool list = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list")
            list = true;
        else if (arg == "--jet3-charset" && i + 1 < argc)
            charset = argv[++i];
        else if (arg == "--table" && i + 1 < argc)
            tableName = argv[++i];
        else if (arg == "--" && i + 1 == argc - 1)
            path = argv[++i];
        else if (!arg.starts_with("-") && path == nullptr)
            path = argv[i];
        else
            fail(frames::ErrorKind::Usage, arg);
    }
    if (path == nullptr)
        fail(frames::ErrorKind::Usage, "FILE");

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    unsigned char header[FileHeaderSize] = {};
    std::size_t headerSize = 0;
    {
        // O_NONBLOCK: a FIFO given as the file must not hold the reader up;
        // anything but a regular file is refused once open.
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            const int error = errno;
            fail(frames::ErrorKind::CannotOpen, std::strerror(error), error);
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            fail(frames::ErrorKind::CannotOpen, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file",
                 S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        }
        std::FILE* file = ::fdopen(fd, "rb");
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            fail(frames::ErrorKind::CannotOpen, std::strerror(error), error);
        }
        headerSize = std::fread(header, 1, sizeof header, file);
        std::fclose(file);
    }
    const FileKind kind = classifyFileHeader(header, headerSize);
    if (kind == FileKind::EncryptedAccess)
        fail(frames::ErrorKind::Encrypted);
    if (!isReadableAccess(kind))
        fail(frames::ErrorKind::NotAccess);

    // Access 97 keeps text as bytes in the code page its header names, which
    // machines set up for Western languages name wrongly: the caller chooses.
    if (kind == FileKind::AccessJet3 && charset != "header")
        setenv("MDB_JET3_CHARSET", charset.c_str(), 1);

    std::unique_ptr<MdbHandle, CloseMdb> mdb(mdb_open(path, MDB_NOFLAGS));
    if (!mdb)
        fail(frames::ErrorKind::Unreadable, path);
    if (kind != FileKind::AccessJet3)
        convertFromUtf16(mdb.get());
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y-%m-%d");

    writeTag(frames::Format);
    writeNumber(mdb->f->jet_version);
    writeNumber(mdb->f->code_page);

    const std::vector<MdbCatalogEntry*> tables = userTables(mdb.get());
    if (list) {
        writeTables(tables);
        writeTag(frames::End);
        writeNumber(0);
    } else {
        MdbCatalogEntry* wanted = nullptr;
        for (MdbCatalogEntry* entry : tables)
            if (g_ascii_strcasecmp(entry->object_name, tableName.c_str()) == 0) {
                wanted = entry;
                break;
            }
        if (wanted == nullptr) {
            writeTables(tables);
            fail(frames::ErrorKind::NoSuchTable, tableName);
        }
        writeRows(wanted);
    }
    if (std::fflush(stdout) != 0)
        return 1;
    return 0;
}
