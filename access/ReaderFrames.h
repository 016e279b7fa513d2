#pragma once

#include <cstdint>

// What the Access reader program writes on its standard output, read by
// AccessReader. Every frame is one tag byte and its content; numbers are
// 32-bit little-endian; a text is its length and that many UTF-8 bytes, or
// NullLength alone for NULL. Binary lengths, not separators, so any text
// (line breaks, NULs, tabs) crosses unchanged.
namespace selvaro::frames {

inline constexpr char Format = 'V';  // jet version, header code page
inline constexpr char Tables = 'T';  // count, names: the user tables
inline constexpr char Columns = 'C'; // count, names of the table read, rows it says it has
inline constexpr char Row = 'R';     // one text per column
inline constexpr char End = 'E';     // rows written
inline constexpr char Error = 'X';   // kind, errno or 0, detail text; the program then exits 1

inline constexpr std::uint32_t NullLength = 0xFFFFFFFFu;

// What went wrong in the reader.
enum class ErrorKind : std::uint32_t {
    Usage = 1,
    CannotOpen = 2,     // detail: strerror of errno
    NotAccess = 3,
    Encrypted = 4,
    NoSuchTable = 5,    // a Tables frame came before
    Unreadable = 6,     // mdbtools could not read the table or catalog
    Conversion = 7,     // the text converter could not be set up
};

} // namespace selvaro::frames
