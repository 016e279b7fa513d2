#include "paths/MountTable.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace selvaro {
namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes a space, tab, newline or backslash inside a field as a
// backslash and three octal digits.
QString decodeField(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1])
            && isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            bytes.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return QFile::decodeName(bytes);
}

bool isShareFileSystem(const QString& type)
{
    return type == QLatin1String("cifs") || type == QLatin1String("smb3");
}

} // namespace

std::vector<MountEntry> ReadMountTable(const QString& mountTableFile)
{
    std::vector<MountEntry> mounts;
    QFile table(mountTableFile);
    if (!table.open(QIODevice::ReadOnly))
        return mounts;

    // procfs files report no size, so read to the end rather than by size.
    const QByteArray text = table.readAll();
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        mounts.push_back(MountEntry{decodeField(fields[0]), decodeField(fields[1]), decodeField(fields[2])});
    }
    return mounts;
}

std::vector<ShareMount> ReadShareMounts(const QString& mountTableFile)
{
    std::vector<ShareMount> mounts;
    for (const MountEntry& entry : ReadMountTable(mountTableFile)) {
        if (!isShareFileSystem(entry.type))
            continue;

        // The source is //server/share, perhaps followed by folders inside it.
        const QString& source = entry.source;
        if (!source.startsWith(QLatin1String("//")))
            continue;
        QStringList parts = source.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() < 2 || source.at(2) == QLatin1Char('/'))
            continue;
        // A mount of a folder reached through ".." names no folder we can map.
        if (parts.contains(QLatin1String("..")) || parts.contains(QLatin1String(".")))
            continue;

        ShareMount mount;
        mount.server = parts.takeFirst();
        mount.share = parts.takeFirst();
        mount.prefix = parts;
        mount.mountPoint = entry.mountPoint;
        if (!mount.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

} // namespace selvaro
