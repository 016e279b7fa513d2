/*
 * Tells a catalog file's database kind from its first 128 bytes, opened through OpenRegularFile
 * rather than a plain open. An SQLite header gives Sqlite, with the writing library's version when
 * one is stored. The Jet or ACE engine name at offset 4 gives Access, labelled by its version
 * byte. Anything else is Unknown, described as empty or of unknown format, and open or read errors
 * come back as a Failure carrying errno.
 */
#include "catalogfolder/CatalogFileFormat.h"

#include "files/FileFailure.h"
#include "files/RegularFile.h"

#include <cerrno>

#include <unistd.h>

namespace selvaro {

namespace {

// The SQLite header: a 16-byte magic text, and at offset 96 the library
// version that last wrote the file, as a big-endian 32-bit number.
constexpr char SqliteMagic[] = "SQLite format 3";
constexpr int SqliteVersionOffset = 96;
// An Access (Jet) file: the engine's name at offset 4, its version at 0x14.
constexpr int JetNameOffset = 4;
constexpr int JetVersionOffset = 0x14;

QString sqliteVersionText(const QByteArray& header)
{
    if (header.size() < SqliteVersionOffset + 4)
        return {};
    // Each byte goes through unsigned char, so values from 0x80 up do not sign-extend into the
    // number.
    const auto byte = [&](int at) { return static_cast<quint32>(static_cast<unsigned char>(header[at])); };
    const quint32 number = byte(SqliteVersionOffset) << 24 | byte(SqliteVersionOffset + 1) << 16
                           | byte(SqliteVersionOffset + 2) << 8 | byte(SqliteVersionOffset + 3);
    // A zero gives an empty text, and the caller then names the file plain SQLite 3.
    if (number == 0)
        return {};
    // The number 3040001 gives 3040001 / 1000000 = 3, 3040001 / 1000 % 1000 = 40 and 3040001 %
    // 1000 = 1, which makes "3.40.1".
    return QStringLiteral("%1.%2.%3").arg(number / 1000000).arg(number / 1000 % 1000).arg(number % 1000);
}

QString jetVersionText(const QByteArray& header)
{
    if (header.size() <= JetVersionOffset)
        return {};
    switch (static_cast<unsigned char>(header[JetVersionOffset])) {
    case 0: return QStringLiteral("Jet 3，Access 97");
    case 1: return QStringLiteral("Jet 4，Access 2000–2003");
    default: return QStringLiteral("ACE，Access 2007 以后");
    }
}

} // namespace

Result<CatalogFileFormat> ReadCatalogFileFormat(const QString& file)
{
    // Never a plain open: a FIFO would wait for a writer for ever.
    RegularFileOpening opening = OpenRegularFile(file);
    if (!opening.ok()) {
        if (opening.found != 0)
            return *NotRegularFileFailure(opening.found, file, QStringLiteral("目录文件"), QStringLiteral("无法读取"));
        return Failure{opening.error, QStringLiteral("无法读取目录文件 %1（%2）").arg(file, ErrnoText(opening.error))};
    }
    QByteArray header(128, '\0');
    // One read may return fewer than 128 bytes; truncate keeps only what came, so a short file is
    // judged by what it holds.
    const ssize_t read = ::read(opening.fd.get(), header.data(), std::size_t(header.size()));
    if (read < 0)
        return Failure{errno, QStringLiteral("无法读取目录文件 %1（%2）").arg(file, ErrnoText(errno))};
    header.truncate(read);

    // sizeof counts the terminating NUL, so all 16 bytes of the magic are compared.
    if (header.startsWith(QByteArray(SqliteMagic, sizeof SqliteMagic))) {
        const QString version = sqliteVersionText(header);
        return CatalogFileFormat{CatalogFileFormat::Sqlite,
                                 version.isEmpty() ? QStringLiteral("SQLite 3")
                                                   : QStringLiteral("SQLite 3（由 SQLite %1 最后写入）").arg(version)};
    }
    // For a short header, mid gives fewer than 15 bytes, which then match neither name.
    const QByteArray jetName = header.mid(JetNameOffset, 15);
    if (jetName == "Standard Jet DB" || jetName == "Standard ACE DB")
        return CatalogFileFormat{CatalogFileFormat::Access, QStringLiteral("Access（%1）").arg(jetVersionText(header))};
    return CatalogFileFormat{CatalogFileFormat::Unknown,
                             header.isEmpty() ? QStringLiteral("空文件") : QStringLiteral("未知格式")};
}

} // namespace selvaro
