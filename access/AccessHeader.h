#pragma once

#include <cstddef>

// Kept free of Qt: the reader program links it as well as the window.
namespace selvaro {

// What the first bytes of a file say it is.
enum class FileKind {
    Unknown,
    Sqlite,          // "SQLite format 3"
    AccessJet3,      // Access 97: text in the header's code page
    AccessJet4,      // Access 2000-2003: text as (compressed) UTF-16
    AccessAce,       // Access 2007 and newer (version byte 2 and up)
    EncryptedAccess, // password-protected Access 2007+: an OLE container around the real file
};

// How many leading bytes classifyFileHeader wants to see.
inline constexpr std::size_t FileHeaderSize = 32;

// Classifies a file by its first bytes (fewer than FileHeaderSize is fine:
// such a short file is Unknown).
FileKind classifyFileHeader(const unsigned char* bytes, std::size_t size);

inline bool isReadableAccess(FileKind kind)
{
    return kind == FileKind::AccessJet3 || kind == FileKind::AccessJet4 || kind == FileKind::AccessAce;
}

} // namespace selvaro
