/*
 * Classifies a file from its first bytes. It tests the SQLite signature first, then the `ole`
 * signature, then an engine name at offset 4. For the last case, the format byte at 0x14 picks the
 * Access generation.
 */
#include "access/AccessHeader.h"

#include <cstring>

namespace selvaro {

FileKind classifyFileHeader(const unsigned char* bytes, std::size_t size)
{
    static const unsigned char sqlite[] = "SQLite format 3";  // with its NUL: 16 bytes
    static const unsigned char ole[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (size >= sizeof sqlite && std::memcmp(bytes, sqlite, sizeof sqlite) == 0)
        return FileKind::Sqlite;
    if (size >= sizeof ole && std::memcmp(bytes, ole, sizeof ole) == 0)
        return FileKind::EncryptedAccess;

    // Bytes 4-19 name the engine; the byte at 0x14 is the file format.
    constexpr std::size_t versionOffset = 0x14;
    // The engine name fills bytes 4 to 19, so a file must hold at least 21 bytes to reach the
    // format byte. Shorter input is Unknown rather than read past its end.
    if (size <= versionOffset)
        return FileKind::Unknown;
    const bool jet = std::memcmp(bytes + 4, "Standard Jet DB", 16) == 0;
    const bool ace = std::memcmp(bytes + 4, "Standard ACE DB", 16) == 0;
    if (!jet && !ace)
        return FileKind::Unknown;
    // Format byte 0 gives Jet3 and 1 gives Jet4. Any byte from 2 up, such as 2 or 5, gives ACE, so
    // a later format still counts as readable.
    switch (bytes[versionOffset]) {
    case 0:
        return FileKind::AccessJet3;
    case 1:
        return FileKind::AccessJet4;
    default:
        return FileKind::AccessAce;
    }
}

} // namespace selvaro
