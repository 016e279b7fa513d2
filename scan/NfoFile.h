#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace selvaro {

// What a Kodi-style NFO (<movie><title>…</title><actor><name>…</name></actor>
// <plot>…</plot><genre>…</genre></movie>) says of its movie.
struct NfoMovie
{
    QString title;
    QStringList actors;
    QString plot;
    QString genre; // the first
};

// An NFO read, or the note saying why it was left aside: nothing in an NFO
// stops a scan.
struct NfoReading
{
    std::optional<NfoMovie> movie;
    QString note;
};

// No NFO is that large; a larger file is left aside unread.
inline constexpr qint64 NfoSizeLimit = 1 << 20;

// Reads the NFO at `path`: only a regular file (a FIFO or a device is never
// opened), at most NfoSizeLimit bytes.
NfoReading ReadNfoFile(const QString& path);

// Parses an NFO's bytes with Qt's XML stream reader; a document that declares
// entities is refused unread, so no entity is ever expanded.
NfoReading ParseNfo(const QByteArray& bytes);

} // namespace selvaro
