#pragma once

// Files of unusual kinds for tests: PNG headers of any size, socket files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace selvaro::test {

inline quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG file that claims width x height 8-bit greyscale pixels: the
// signature, the header chunk and a data chunk too short for the pixels. A
// reader learns the size from it; decoding fails.
inline QByteArray PngHeader(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto put32 = [&png](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(char((value >> shift) & 0xff));
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        put32(quint32(data.size()));
        const qsizetype typeAt = png.size();
        png.append(type, 4);
        png.append(data);
        put32(crc32Of(png.mid(typeAt)));
    };
    QByteArray header;
    for (const quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    header.append("\x08\x00\x00\x00\x00", 5); // depth 8, greyscale, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00", 5));
    chunk("IEND", QByteArray());
    return png;
}

// A socket file bound at `path`; closed (the file stays) when the test ends.
inline bool BindSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace selvaro::test
