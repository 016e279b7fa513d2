#include "settings/ProfileLines.h"


namespace selvaro {

namespace {

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// Neither blank can be the trail byte of a double-byte character, so trimming
// byte by byte is safe.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Where the first `wanted` character of `text` is, stepping over double-byte
// characters whose trail byte may equal it; -1 when there is none.
qsizetype findCharacter(QByteArrayView text, char wanted, ProfileEncoding encoding)
{
    for (qsizetype at = 0; at < text.size(); at += CharacterLength(text, at, encoding)) {
        if (text[at] == wanted)
            return at;
    }
    return -1;
}

void classify(QByteArrayView content, ProfileLine& line, ProfileEncoding encoding)
{
    const QByteArrayView trimmed = trimBlanks(content);
    if (trimmed.isEmpty()) {
        line.kind = ProfileLine::Kind::Blank;
    } else if (trimmed.front() == ';') {
        line.kind = ProfileLine::Kind::Comment;
    } else if (trimmed.front() == '[') {
        // The name ends at the first "]"; what follows it is ignored. A line
        // that never closes its bracket names the rest of the line.
        const QByteArrayView inside = trimmed.sliced(1);
        const qsizetype close = findCharacter(inside, ']', encoding);
        line.kind = ProfileLine::Kind::Section;
        line.name = trimBlanks(close < 0 ? inside : inside.first(close));
    } else if (const qsizetype equals = findCharacter(trimmed, '=', encoding); equals >= 0) {
        line.kind = ProfileLine::Kind::Key;
        line.name = trimBlanks(trimmed.first(equals));
        line.value = trimBlanks(trimmed.sliced(equals + 1));
    } else {
        line.kind = ProfileLine::Kind::Text;
    }
}

} // namespace

QList<ProfileLine> SplitProfileLines(QByteArrayView file, ProfileEncoding encoding)
{
    QList<ProfileLine> lines;
    qsizetype begin = ByteOrderMarkSize(file);
    while (begin < file.size()) {
        // CR and LF are never trail bytes, so lines split byte by byte.
        qsizetype contentEnd = begin;
        while (contentEnd < file.size() && file[contentEnd] != '\r' && file[contentEnd] != '\n')
            ++contentEnd;
        qsizetype end = contentEnd;
        if (end < file.size()) {
            if (file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n')
                end += 2;
            else
                end += 1;
        }

        ProfileLine line;
        line.begin = begin;
        line.contentEnd = contentEnd;
        line.end = end;
        classify(file.sliced(begin, contentEnd - begin), line, encoding);
        lines.append(line);
        begin = end;
    }
    return lines;
}

} // namespace selvaro
