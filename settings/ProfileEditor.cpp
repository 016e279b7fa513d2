/*
 * Sets one key in a profile file's raw bytes. SplitProfileLines gives each line's byte offsets and
 * FindProfileKey says where the section and key stand. SetProfileKey then copies the untouched
 * bytes around the single line it replaces or inserts. New lines reuse the first line ending found
 * in the file.
 */
#include "settings/ProfileEditor.h"

#include "settings/ProfileLines.h"
#include "settings/ProfileLookup.h"

namespace selvaro {

namespace {

// The ending of the first line that has one: for "a\nb\r\n" that is "\n". An empty file, or one
// whose only line has no ending, gets CRLF.
QByteArrayView lineEndingOf(const QList<ProfileLine>& lines, QByteArrayView file)
{
    for (const ProfileLine& line : lines) {
        if (line.hasLineEnding())
            return file.sliced(line.contentEnd, line.end - line.contentEnd);
    }
    return "\r\n";
}

QByteArray formatKeyLine(QByteArrayView key, QByteArrayView value)
{
    QByteArray line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append('=').append(value);
    return line;
}

} // namespace

QByteArray SetProfileKey(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value,
                         ProfileEncoding encoding)
{
    const QList<ProfileLine> lines = SplitProfileLines(file, encoding);
    const QByteArrayView ending = lineEndingOf(lines, file);
    const ProfileKeyPlace place = FindProfileKey(lines, section, key, encoding);
    QByteArray result;
    result.reserve(file.size() + section.size() + key.size() + value.size() + 8);

    if (place.keyLine) {
        // The line is rebuilt from its trimmed name, so blanks before the key and around "=" are
        // dropped. The bytes from contentEnd on, its ending included, stay as they were.
        const ProfileLine& line = lines[*place.keyLine];
        result.append(file.first(line.begin));
        result.append(formatKeyLine(line.name, value));
        result.append(file.sliced(line.contentEnd));
        return result;
    }

    if (place.sectionLine) {
        // For "[s]\r\na=1" with no final break, `after` is the a=1 line: the ending goes before
        // the new line and none goes after it.
        const ProfileLine& after = lines[place.lastKeyLine.value_or(*place.sectionLine)];
        result.append(file.first(after.end));
        if (!after.hasLineEnding())
            result.append(ending);
        result.append(formatKeyLine(key, value));
        // The new line takes over the ending the line before it lacked, so a
        // file without a final line break keeps lacking one.
        if (after.hasLineEnding())
            result.append(ending);
        result.append(file.sliced(after.end));
        return result;
    }

    result.append(file);
    // A file of nothing but a byte-order mark has no line to end.
    if (file.size() > ByteOrderMarkSize(file) && file.back() != '\n' && file.back() != '\r')
        result.append(ending);
    result.append('[').append(section).append(']').append(ending);
    result.append(formatKeyLine(key, value)).append(ending);
    return result;
}

} // namespace selvaro
